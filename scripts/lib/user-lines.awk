# Reads a user's polyline file for make-data --add and writes its lines as
# converter input ("# N" lines opening each polyline, "lon;lat" point
# lines). A polyline file is the converter's output (a first line holding
# the polyline count) or a line-set file (a first line of three integers),
# then per polyline a header "id minX minY maxX maxY count" and exactly
# count point lines "x y".
#
# Every line is checked as it is read: a number is plain decimal text (no
# exponent, no "nan"), a header's count is a whole number of at least two
# and the points that follow it are that many, the polyline count of the
# first line is the number of polylines. The first fault is reported as
# NAME:LINE: what is wrong, and the exit status is 1.
#
# Variables (-v): name, the file's name in messages (default FILENAME).

BEGIN {
    decimal = "^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"
    whole = "^[0-9]+$"
    state = "first"
}

function fail(why) {
    printf("%s:%d: %s\n", (name != "" ? name : FILENAME), FNR, why) > "/dev/stderr"
    failed = 1
    exit 1
}

{ sub(/\r$/, "") }

state == "first" {
    polylines = $1 + 0
    state = "header"
    next
}

NF == 0 { next }

state == "header" {
    if (NF != 6) fail("a polyline header \"id minX minY maxX maxY count\" was expected: " $0)
    for (f = 2; f <= 5; f++) if ($f !~ decimal) fail("\"" $f "\" in the polyline header is not a decimal number")
    if ($6 !~ whole || $6 + 0 < 2) fail("the point count \"" $6 "\" is not a whole number of at least 2")
    remaining = $6 + 0
    print "# " seen++
    state = "point"
    next
}

state == "point" {
    if (NF != 2) fail("a point line \"x y\" was expected: " $0)
    if ($1 !~ decimal || $2 !~ decimal) fail("the point \"" $0 "\" is not two decimal numbers")
    print $1 ";" $2
    if (--remaining == 0) state = "header"
    next
}

END {
    if (failed) exit 1
    if (state == "point") fail("the file ends " remaining " points short of its last polyline")
    if (seen != polylines) fail("the first line says " polylines " polylines; the file holds " seen)
}
