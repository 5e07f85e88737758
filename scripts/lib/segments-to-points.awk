# Turns the multi-segment text that `gmt coast -M` prints (">" opens a
# segment, then one "lon<TAB>lat" line per point) into the converter's
# input: a "# <n>" line opening each polyline and one "lon;lat" line per
# point, longitude first, in degrees with six decimals. With from=points it
# reads converter input instead (a line whose first word is "#" opens a
# line, other lines hold "lon;lat"), to cut a user's lines the same way.
#
# GMT cuts every shoreline and river at the edges of its storage bins, so
# one coastline arrives as many short pieces whose end points coincide
# exactly. Pieces are joined again where one ends on the first point of
# another, and the joined lines are then cut into polylines of at most
# `max_points` points whose bounding box spans at most `max_span` degrees on
# either axis. Small, local boxes let the plug-in's box test skip most of the
# data in every chunk it scans; joining first avoids the crowd of two- and
# three-point fragments that the bin cuts leave behind. Neighbouring pieces
# of a cut line share their end point, so nothing is lost at a cut.
#
# Longitudes are folded into -180..180. An edge that runs across the
# antimeridian is cut where it crosses: the polyline ends on that meridian
# and the next one starts on the other side, so no edge spans the globe.
#
# A point that prints as (0.000000, 0.000000) is moved by one millionth of a
# degree east: the plug-in uses exactly (0, 0) as the gap marker in its
# clipped copies and would never draw a line that ends there.
#
# GMT hands out the river lines of whole storage bins around the region it
# is asked for; polylines whose box does not meet the region (west, east,
# south, north, taken modulo 360 degrees of longitude) are left out.
#
# Variables (-v): max_points (>= 2), max_span (degrees, > 0),
# west, east, south, north (the region; default the whole world),
# join (1 to join pieces, 0 to keep GMT's pieces), from (gmt, the default, or
# points), stats (file that receives "polylines points" of the output).

BEGIN {
    if (max_points < 2) max_points = 200
    if (max_span <= 0) max_span = 2
    if (join == "") join = 1
    if (west == "") { west = -180; east = 180; south = -90; north = 90 }
    west += 0; east += 0; south += 0; north += 0
    segments = 0
    total = 0
    if (from == "points") FS = ";"
}

from == "points" {
    if (split($0, word, " ") == 0) next
    if (word[1] == "#") { open_segment(); next }
}

from != "points" && /^>/ {
    open_segment()
    next
}

from != "points" && (/^#/ || NF < 2) { next }

{
    if (segments == 0) {  # points before any ">" still form a line
        segments = 1
        first[1] = 1
        count[1] = 0
    }
    x = $1 + 0
    if (x > 180) x -= 360
    else if (x < -180) x += 360
    total++
    px[total] = x
    py[total] = $2 + 0
    # The text as GMT printed it: pieces that meet were printed from the
    # same double, so equal text is the exact test for a shared end point.
    pt[total] = $1 " " $2
    count[segments]++
}

END {
    emitted = 0
    emitted_points = 0

    for (i = 1; i <= segments; i++) {
        if (count[i] == 0) { done[i] = 1; continue }
        key = pt[first[i]]
        same_start[i] = starting_at[key]
        starting_at[key] = i
    }
    if (join) {
        for (i = 1; i <= segments; i++) {
            if (done[i]) continue
            key = pt[first[i] + count[i] - 1]
            for (j = starting_at[key]; j != ""; j = same_start[j]) {
                if (j != i && !has_predecessor[j]) {
                    successor[i] = j
                    has_predecessor[j] = 1
                    break
                }
            }
        }
    }

    # Open chains start at a piece that nothing leads to; what is left after
    # them are closed rings, which may start anywhere.
    for (pass = 1; pass <= 2; pass++) {
        for (i = 1; i <= segments; i++) {
            if (done[i] || (pass == 1 && has_predecessor[i])) continue
            begin_line()
            for (s = i; s != "" && !done[s]; s = successor[s]) {
                done[s] = 1
                k0 = first[s]
                if (s != i) k0++  # its first point ends the piece before it
                for (k = k0; k < first[s] + count[s]; k++) add_point(px[k], py[k])
            }
            end_piece()
        }
    }

    if (stats != "") {
        print emitted, emitted_points > stats
        close(stats)
    }
}

function open_segment() {
    segments++
    first[segments] = total + 1
    count[segments] = 0
}

function begin_line() {
    piece_count = 0
}

function add_point(x, y,    shifted, t, yc, side) {
    if (piece_count > 0 && (x - last_x > 180 || last_x - x > 180)) {
        side = (last_x > 0) ? 180 : -180
        shifted = (side > 0) ? x + 360 : x - 360
        t = (side - last_x) / (shifted - last_x)
        yc = last_y + t * (y - last_y)
        append(side, yc)
        end_piece()
        append(-side, yc)
    }
    if (piece_count > 0 && piece_count >= max_points) restart_piece()
    if (piece_count > 1 && \
        (max2(piece_max_x, x) - min2(piece_min_x, x) > max_span || \
         max2(piece_max_y, y) - min2(piece_min_y, y) > max_span)) restart_piece()
    append(x, y)
}

# Ends the current polyline and starts the next one on its last point, so the
# two share that point and the line stays continuous.
function restart_piece(    x, y) {
    x = last_x
    y = last_y
    end_piece()
    append(x, y)
}

function append(x, y,    text) {
    text = sprintf("%.6f;%.6f", x, y)
    if (text == "0.000000;0.000000" || text == "-0.000000;0.000000" || \
        text == "0.000000;-0.000000" || text == "-0.000000;-0.000000") {
        x = 0.000001
        text = sprintf("%.6f;%.6f", x, y)
    }
    if (piece_count > 0 && text == piece_text[piece_count]) return
    piece_count++
    piece_text[piece_count] = text
    if (piece_count == 1) {
        piece_min_x = piece_max_x = x
        piece_min_y = piece_max_y = y
    } else {
        if (x < piece_min_x) piece_min_x = x
        if (x > piece_max_x) piece_max_x = x
        if (y < piece_min_y) piece_min_y = y
        if (y > piece_max_y) piece_max_y = y
    }
    last_x = x
    last_y = y
}

function end_piece(    k) {
    if (piece_count >= 2 && in_region()) {
        print "# " emitted
        for (k = 1; k <= piece_count; k++) print piece_text[k]
        emitted++
        emitted_points += piece_count
    }
    piece_count = 0
}

function in_region(    shift) {
    if (piece_max_y < south || piece_min_y > north) return 0
    for (shift = -360; shift <= 360; shift += 360)
        if (piece_min_x <= east + shift && piece_max_x >= west + shift) return 1
    return 0
}

function min2(a, b) { return a < b ? a : b }
function max2(a, b) { return a > b ? a : b }
