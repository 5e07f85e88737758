# The converter's rewrite in awk, as a yardstick for its speed: the same
# output bytes for inputs whose lines are shorter than 1024 characters,
# hold no NUL byte and have numbers in plain decimals (no line that the
# converter leaves out for its numbers). Reads the input twice:
#   awk -f rewrite.awk INPUT INPUT > INPUT.txt
# the first pass counts the group lines for the output's first line.

# 0: point line, 1: group line, 2: blank line, 3: point line without ';'.
function kind(line,   c, t) {
  sub(/\r$/, "", line)
  c = substr(line, 1, 1)
  if (c == "#") {
    c = substr(line, 2, 1)
    if (c == "" || c == " ") return 1
  } else if (c == " " || c == "") {
    t = line
    sub(/^ +/, "", t)
    if (t == "") return 2
    if (t == "#" || substr(t, 1, 2) == "# ") return 1
  }
  return index(line, ";") ? 0 : 3
}

# Group lines waiting for the box of the points that follow them; only the
# last of them owns the points, the others get a count of 0.
function flushRun(   i) {
  for (i = 1; i <= waiting; i++) {
    if (points > 0)
      printf "%d %f %f %f %f %d\n", number++, xmin, ymin, xmax, ymax, (i == waiting ? points : 0)
    else
      printf "%d %f %f %f %f %d\n", number++, 0, 0, 0, 0, 0
  }
  for (i = 0; i < points; i++) print pending[i]
  waiting = 0
  points = 0
}

NR == FNR {
  if (kind($0) == 1) groups++
  next
}

FNR == 1 {
  printf "%d\n", groups
  started = 1
}

{
  k = kind($0)
  if (k == 1) {
    if (points > 0) flushRun()
    waiting++
    next
  }
  if (k == 2) next
  if (k == 3) {
    printf "%s:%d: point line without ';' has no second number; left out of the output\n", FILENAME, FNR > "/dev/stderr"
    next
  }
  p = index($0, ";")
  x = substr($0, 1, p - 1) + 0
  rest = substr($0, p + 1)
  q = index(rest, ";")
  if (q) rest = substr(rest, 1, q - 1)
  y = rest + 0
  if (waiting == 0) {
    printf "%s:%d: point line above the first group line belongs to no polyline; left out of the output\n", FILENAME, FNR > "/dev/stderr"
    next
  }
  # Ties go to the later point, as in the converter's box rule.
  if (points == 0) {
    xmin = xmax = x
    ymin = ymax = y
  } else {
    if (x <= xmin) xmin = x
    if (y <= ymin) ymin = y
    if (x >= xmax) xmax = x
    if (y >= ymax) ymax = y
  }
  pending[points++] = sprintf("%f %f", x, y)
}

END {
  if (!started) printf "%d\n", groups
  flushRun()
}
