# Checks a line-set file as the plug-in reads it: a set header
# "polylines chunks threshold", then per polyline a header
# "id minX minY maxX maxY count" followed by exactly `count` point lines
# "x y", and nothing else. Fields are separated by single spaces (the
# plug-in splits at spaces only).
#
# Beyond the format it checks what the data pipeline promises: the box of
# every polyline is the box of its points, each polyline has at least two
# points, no point lies at (0, 0) (the plug-in's gap marker), longitudes lie
# in -180..180 and latitudes in -90..90, no edge spans more than 180 degrees
# of longitude, the chunk count is at least 1 and divides the polyline count
# (so every polyline falls into a chunk).
#
# Optional variables (-v): near="lon lat" with radius=<degrees>: also require
# a point within that distance on both axes.
#
# On success prints "polylines points chunks threshold"; on the first
# problem prints "<file>:<line>: <problem>" to standard error and exits 1.

BEGIN {
    integer = "^-?[0-9]+$"
    decimal = "^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$"
    state = "set"
    failed = 0
    if (near != "") {
        split(near, target, " ")
        if (radius == "") radius = 0.01
        found = 0
    }
}

/\t|\r|  |^ | $/ { fail("fields must be separated by single spaces") }

state == "set" {
    if (NF != 3 || $1 !~ integer || $2 !~ integer || $3 !~ integer) fail("set header needs three integers")
    polylines = $1 + 0
    chunks = $2 + 0
    threshold = $3 + 0
    if (polylines < 0) fail("negative polyline count")
    if (chunks < 1) fail("chunk count below 1")
    if (polylines % chunks != 0) fail("chunk count " chunks " does not divide " polylines " polylines")
    records = 0
    points = 0
    state = (polylines > 0) ? "header" : "end"
    next
}

state == "header" {
    if (NF != 6 || $1 !~ integer || $6 !~ integer) fail("polyline header needs id, four decimals and a count")
    for (f = 2; f <= 5; f++) if ($f !~ decimal) fail("bad decimal in polyline header")
    if ($6 + 0 < 2) fail("polyline with fewer than two points")
    box_min_x = $2 + 0; box_min_y = $3 + 0; box_max_x = $4 + 0; box_max_y = $5 + 0
    remaining = $6 + 0
    records++
    seen = 0
    state = "point"
    next
}

state == "point" {
    if (NF != 2 || $1 !~ decimal || $2 !~ decimal) fail("point line needs two decimals")
    x = $1 + 0
    y = $2 + 0
    if (x < -180 || x > 180 || y < -90 || y > 90) fail("point outside -180..180, -90..90")
    if (x == 0 && y == 0) fail("point at (0, 0), the gap marker")
    if (seen > 0 && (x - last_x > 180 || last_x - x > 180)) fail("edge spans the antimeridian")
    if (seen == 0) { min_x = max_x = x; min_y = max_y = y }
    if (x < min_x) min_x = x
    if (x > max_x) max_x = x
    if (y < min_y) min_y = y
    if (y > max_y) max_y = y
    if (near != "" && abs(x - target[1]) <= radius && abs(y - target[2]) <= radius) found = 1
    last_x = x
    last_y = y
    seen++
    points++
    if (--remaining == 0) {
        if (min_x != box_min_x || min_y != box_min_y || max_x != box_max_x || max_y != box_max_y)
            fail("box " box_min_x " " box_min_y " " box_max_x " " box_max_y " is not the box of its points")
        state = (records == polylines) ? "end" : "header"
    }
    next
}

state == "end" { fail("text after the last polyline") }

END {
    if (failed) exit 1
    if (state == "set") fail_at_end("empty file")
    if (state != "end") fail_at_end("file ends after " records " of " polylines " polylines")
    if (near != "" && !found) fail_at_end("no point within " radius " degrees of " near)
    print polylines, points, chunks, threshold
}

function abs(v) { return v < 0 ? -v : v }

function fail(why) {
    printf("%s:%d: %s\n", FILENAME, FNR, why) > "/dev/stderr"
    failed = 1
    exit 1
}

function fail_at_end(why) {
    printf("%s: %s\n", FILENAME, why) > "/dev/stderr"
    exit 1
}
