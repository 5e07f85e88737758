# Reads the converter input written by segments-to-points.awk twice (give the
# file name twice on the command line) and writes it out again as one or more
# batch files for the converter, evening out the polyline count on the way.
#
# Evening out: the plug-in scans its polylines in `chunks` chunks of
# floor(polylines / chunks) each, so when the count is not a multiple of the
# chunk count the last few polylines would fall outside every chunk and never
# be drawn. The first pass counts the polylines; the second cuts just enough
# of them in two (in the middle, the halves sharing the middle point, or at an
# inserted midpoint for a two-point polyline) to make the count the next
# multiple of the chunk count. That multiple is at most chunks * chunk_size,
# so it still needs only `chunks` chunks.
#
# Batches: the converter keeps every input line in a 1024-byte slot, so a
# large data set is converted in batches of at most `batch_lines` lines, each
# ending on a polyline boundary.
#
# Variables (-v): chunk_size (polylines per chunk, >= 1), chunk_points
# (points per chunk, about; 0 for no such limit), batch_lines (>= 1),
# prefix (batch files are <prefix>001.in, <prefix>002.in, ...),
# stats (file that receives "polylines points chunks batches"; each batch's
# "lines groups" go to <prefix>NNN.expect).

BEGIN {
    if (chunk_size < 1) chunk_size = 500
    if (chunk_points < 0) chunk_points = 0
    if (batch_lines < 1) batch_lines = 200000
    pass = 0
    batch = 0
    written = 0
    written_points = 0
}

FNR == 1 { pass++ }

pass == 1 {
    if ($1 == "#") {
        close_count()
        polylines++
        n = 0
    } else {
        n++
        input_points++
    }
    next
}

pass == 2 && FNR == 1 {
    close_count()
    chunks = int((polylines + chunk_size - 1) / chunk_size)
    # A chunk's cost in a frame is that of the points it may have to clip,
    # so a point budget bounds the chunk as well as the polyline count.
    if (chunk_points > 0) {
        by_points = int((input_points + chunk_points - 1) / chunk_points)
        if (by_points > chunks) chunks = by_points
    }
    if (chunks > polylines) chunks = polylines
    if (chunks < 1) chunks = 1
    target = chunks * int((polylines + chunks - 1) / chunks)
    to_split = target - polylines
    # Prefer polylines that have a middle point; two-point ones get a
    # midpoint only when there are not enough longer ones.
    split_long = (to_split <= long_ones) ? to_split : long_ones
    split_short = to_split - split_long
    n = 0
}

pass == 2 {
    if ($1 == "#") {
        flush()
        n = 0
    } else {
        n++
        text[n] = $0
    }
}

END {
    if (pass < 2) {  # empty input: no polylines, one chunk
        chunks = 1
    } else {
        flush()
    }
    finish_batch()
    if (stats != "") {
        print written, written_points, chunks, batch > stats
        close(stats)
    }
}

function close_count() {
    if (polylines > 0 && n >= 3) long_ones++
}

function flush(    m) {
    if (n == 0) return
    if (n >= 3 && split_long > 0) {
        split_long--
        m = int((n + 1) / 2)
        emit(1, m)
        emit(m, n)
    } else if (n == 2 && split_short > 0) {
        split_short--
        text[3] = text[2]
        text[2] = midpoint(text[1], text[3])
        emit(1, 2)
        emit(2, 3)
    } else {
        emit(1, n)
    }
    n = 0
}

function midpoint(a, b,    pa, pb) {
    split(a, pa, ";")
    split(b, pb, ";")
    return sprintf("%.6f;%.6f", (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2)
}

function emit(from, to,    k, lines) {
    lines = to - from + 2
    if (batch == 0 || (batch_count > 0 && batch_count + lines > batch_lines)) start_batch()
    print "# " written > batch_file
    for (k = from; k <= to; k++) print text[k] > batch_file
    batch_count += lines
    batch_groups++
    written++
    written_points += to - from + 1
}

function start_batch() {
    finish_batch()
    batch++
    batch_file = sprintf("%s%03d.in", prefix, batch)
    batch_count = 0
    batch_groups = 0
}

function finish_batch() {
    if (batch == 0) return
    close(batch_file)
    expect = sprintf("%s%03d.expect", prefix, batch)
    print batch_count, batch_groups > expect
    close(expect)
}
