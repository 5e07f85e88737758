# Turns a user's file of polylines into converter input ("#" lines opening
# each polyline, "lon;lat" point lines), for make-data --add. The file is
# either converter input already, which is copied as it is, or a polyline
# file: the converter's output (a first line holding the group count) or a
# line-set file (a first line of three integers), followed by polyline
# headers "id minX minY maxX maxY count" and point lines "x y". The kind is
# told by the first line.
#
# Exit status 1, with a message naming the line, when a polyline file holds
# a line of neither shape.

NR == 1 {
    polyline_file = ($0 ~ /^[0-9]+$/ || $0 ~ /^[0-9]+ +[0-9]+ +-?[0-9]+$/)
    if (polyline_file) next
}

!polyline_file { print; next }

NF == 6 { print "# " ++groups; next }
NF == 2 { print $1 ";" $2; next }
NF == 0 { next }

{
    printf("%s:%d: neither a polyline header nor a point: %s\n", FILENAME, FNR, $0) > "/dev/stderr"
    exit 1
}
