# Copies converter input and writes each polyline that a view box reaching
# past the antimeridian meets a second time, shifted by 360 degrees of
# longitude: one within `reach` degrees east of -180 again at +360, one
# within `reach` degrees west of 180 again at -360. The plug-in's view box
# is not wrapped: centred at 179.999 it spans 175.999 to 183.999, and finds
# the coast west of 180 there only as these copies.
#
# reach is the widest view box's half-width in longitude: the plug-in's
# widest range (map_window::kWidestRange) times its reach per range
# (map_frame::kViewBoxReach), the same at every latitude, since the box is
# as many degrees wide as high. The copies come after the originals, in
# the order of the input, numbered on from them.
#
# Input: converter input as make-data writes it ("# N" opening each
# polyline, "lon;lat" lines with longitudes in -180..180). Variables (-v):
# reach (degrees), stats (file that receives the count of copies).

BEGIN { FS = ";"; lines = 0; copies = 0 }

$1 ~ /^# / { flush(); print; next }
{ print; point[++count] = $0; x = $1 + 0; if (count == 1 || x < min_x) min_x = x; if (count == 1 || x > max_x) max_x = x }

END {
    flush()
    for (k = 1; k <= copies; k++) {
        print "# " lines + k - 1
        printf "%s", copy[k]
    }
    if (stats != "") { print copies > stats; close(stats) }
}

function flush() {
    if (count > 0) {
        lines++
        if (min_x <= -180 + reach) shifted(360)
        if (max_x >= 180 - reach) shifted(-360)
    }
    count = 0
}

function shifted(by,    k, text) {
    text = ""
    for (k = 1; k <= count; k++) {
        split(point[k], field, ";")
        text = text sprintf("%.6f;%s\n", field[1] + by, field[2])
    }
    copy[++copies] = text
}
