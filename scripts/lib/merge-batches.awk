# Joins the converter's outputs for the batches of one data set (the files in
# batch order on the command line) into one line-set file on standard output.
#
# Each output starts with a line holding its group count and numbers its
# groups from 0; the merged file starts with the set header
# "polylines chunks threshold" and numbers the polylines from 0 across all
# batches. Header lines (six fields) and point lines (two fields) are copied
# as the converter wrote them; anything else means the converter's output is
# not what this script expects, and the merge fails.
#
# Variables (-v): polylines, chunks, threshold (the set header's fields).
# Exit status 1 on an unexpected line or when the group counts do not add up.

BEGIN {
    print polylines, chunks, threshold
    id = 0
    failed = 0
}

FNR == 1 {
    if (NF != 1 || $1 !~ /^[0-9]+$/) fail("first line is not a group count")
    declared += $1
    next
}

NF == 6 {
    print id substr($0, index($0, " "))
    id++
    next
}

NF == 2 { print; next }

{ fail("unexpected line") }

END {
    if (failed) exit 1
    if (id != declared || id != polylines) {
        printf("merge-batches: %d polylines written, %d declared by the converter, %d expected\n",
               id, declared, polylines) > "/dev/stderr"
        exit 1
    }
}

function fail(why) {
    printf("merge-batches: %s:%d: %s: %s\n", FILENAME, FNR, why, $0) > "/dev/stderr"
    failed = 1
    exit 1
}
