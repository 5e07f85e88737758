# Chooses the chunk layout of one line set from what a rebuild costs in
# view, and writes the set in that layout. The cost model and its constants
# are in rebuild-cost.txt (beside this script), which is the first file on
# the command line; the converter's output for the set follows twice (it is
# read in two passes). The script lay-out-chunks runs it:
#
#   awk -v threshold=30 -v budget_ms=4 -v report=FILE -f lay-out-chunks.awk rebuild-cost.txt set.txt set.txt
#
# Pass 1 reads each polyline's box and point count. Then the chunk count is
# chosen: the fewest chunks for which the estimated slowest frame of a
# rebuild, over every chunk and every view box, stays within budget_ms (or
# the count given as `chunks`). No count below the one-chunk estimate over
# the budget can fit, so the search starts there. The plug-in scans chunk k
# as the polylines k*size .. (k+1)*size - 1 of the file, so the count of
# polylines is evened out to a multiple of the chunk count by cutting a few
# polylines in two (at their middle point, the halves sharing it, or at an
# inserted midpoint for a two-point polyline).
#
# With more than one chunk the polylines are interleaved: they are ranked in
# spatial order (by the one-degree cell of their box's centre, row by row
# from the south-west) and dealt out in turn, rank r to chunk r mod chunks.
# Each chunk then holds an even share of every area, so a partial rebuild
# shows a thinned map everywhere rather than a missing region, and every
# step costs about its share of the whole. The estimate reads each piece's
# chunk from the place it is written to, so it describes the file written.
#
# Pass 2 writes one line per polyline, "position<TAB>header|x y|x y|...",
# and first a line "-1<TAB>polylines chunks threshold": sorted by position
# (sort -n) and unfolded, they are the line-set file (the ids are set to
# the positions here). The chosen layout goes to the file `report`:
#   polylines chunks chunk_size worst_ns worst_cell one_chunk_ns lines edges
# with worst_cell as "lon lat" of the worst cell's south-west corner ("-"
# when nothing is in view anywhere), one_chunk_ns the estimate for one chunk,
# and lines and edges the polylines and edges in view at its worst cell.
# The counts tried go to standard error.
#
# Variables (-v): threshold (the set header's third field), budget_ms
# (> 0), chunks (0 or empty: choose), report (file name).

BEGIN {
    FS = " "
    pass = 0
    records = 0
    if (threshold == "") threshold = 30
    chunks += 0
    # How many counts below the one bisection finds are checked as well.
    SEARCH_WINDOW = 4
}

FNR == 1 { pass++ }

# ---- the constants ----------------------------------------------------------

pass == 1 {
    if ($0 ~ /^#/ || $0 ~ /^[ \t]*$/) next
    if ($0 !~ /^[A-Z_]+=-?[0-9.]+$/) fail("rebuild-cost: not NAME=number: " $0)
    eq = index($0, "=")
    constant[substr($0, 1, eq - 1)] = substr($0, eq + 1) + 0
    next
}

# ---- pass 1: boxes and counts ----------------------------------------------

pass == 2 && FNR == 1 {
    if (NF != 1 || $1 !~ /^[0-9]+$/) fail("converter output: first line is not a group count")
    take_constants()
    next
}

pass == 2 && NF == 6 {
    records++
    min_x[records] = $2 + 0; min_y[records] = $3 + 0
    max_x[records] = $4 + 0; max_y[records] = $5 + 0
    count[records] = $6 + 0
    next
}

pass == 2 { next }

# ---- between the passes: the layout ---------------------------------------

pass == 3 && FNR == 1 {
    choose_layout()
    print "-1\t" pieces " " chunks " " threshold
    record = 0
    next
}

# ---- pass 2: the records in their new places ------------------------------

pass == 3 && NF == 6 {
    flush()
    record = ++read_records
    have = 0
    next
}

pass == 3 && NF == 2 {
    have++
    px[have] = $1
    py[have] = $2
    next
}

pass == 3 { fail("converter output: unexpected line " FNR ": " $0) }

END {
    if (failed) exit 1
    if (pass < 3) fail("lay-out-chunks: give the constants and the converter output twice")
    flush()
    printf "%d %d %d %.0f %s %.0f %d %d\n", pieces, chunks, chunk_size, worst, worst_cell, one_chunk,
           cell_lines, cell_edges > report
    close(report)
}

function take_constants(    names, k) {
    split("VIEW_HALF_WIDTH_DEG GRID_CELL_DEG STEP_NS BOX_TEST_NS ENTERED_LINE_NS RELEASED_LINE_NS CLIPPED_EDGE_NS DRAWN_EDGE_NS", names, " ")
    for (k = 1; k <= 8; k++)
        if (!(names[k] in constant)) fail("rebuild-cost: no " names[k])
    half_width = constant["VIEW_HALF_WIDTH_DEG"]
    cell = constant["GRID_CELL_DEG"]
    if (cell <= 0 || half_width <= 0) fail("rebuild-cost: GRID_CELL_DEG and VIEW_HALF_WIDTH_DEG must be positive")
    budget_ns = budget_ms * 1e6
}

# Picks the polylines that are cut to even out the count, deals the pieces
# out to the chunks and checks the estimate, searching from the least chunk
# count the budget allows.
function choose_layout(    k, lower, all_in_view, low, high, middle) {
    spatial_order()
    piece_ranges()
    if (records == 0) {
        chunks = 1
        pieces = 0
        chunk_size = 0
        worst = constant["STEP_NS"]
        one_chunk = worst
        worst_cell = "-"
        return
    }
    # One chunk: every polyline in every step.
    set_pieces(1)
    last_set = 1
    one_chunk = estimate(1)
    one_chunk_cell = worst_cell
    work_in_cell(one_chunk_cell)
    if (chunks > 0) {
        if (chunks > records) chunks = records
        set_pieces(chunks)
        worst = estimate(chunks)
        return
    }
    if (one_chunk <= budget_ns) {
        chunks = 1
        worst = one_chunk
        worst_cell = one_chunk_cell
        return
    }
    if (budget_ns <= constant["STEP_NS"]) fail("the frame budget is below the cost of an empty step")
    refuse_below_floor()
    # No chunk can cost less than its share of the whole in the worst cell,
    # so fewer chunks than this cannot fit.
    all_in_view = one_chunk - constant["STEP_NS"]
    lower = int(all_in_view / (budget_ns - constant["STEP_NS"]))
    if (lower < 2) lower = 2
    if (lower > records) lower = records
    # The estimate is close to non-increasing in the chunk count: a chunk
    # holds about 1/n of the work in view, and only the evening out (fewer
    # than n cut polylines) and the dealing of ranks move it, by about one
    # polyline's work in a cell. So doubling from the lower bound finds a
    # count that fits, and bisection between the last count that does not
    # and the first that does finds the edge. Where the wiggle makes a
    # count just below the edge fit after all, the window below catches it:
    # counts further down hold more than a polyline's share too much and
    # cannot fit. That holds while a chunk has many polylines in view at the
    # worst cell, as on the shorelines; with only a few, or with many
    # two-point polylines, whose cuts add an edge each, the count found may
    # be above the fewest, never over the budget. It keeps a layout of
    # thousands of chunks to a few dozen estimates rather than one per count.
    delete tried
    low = lower - 1
    high = lower
    while (!fits(high)) {
        low = high
        if (high == records) {
            no_layout_fits()
            return
        }
        high = (2 * high > records) ? records : 2 * high
    }
    while (high - low > 1) {
        middle = int((low + high) / 2)
        if (fits(middle)) high = middle
        else low = middle
    }
    for (k = high - 1; k >= lower && k >= high - SEARCH_WINDOW; k--)
        if (fits(k)) high = k  # the window then reaches below the new count
    chunks = high
    if (chunks != last_set) set_pieces(chunks)
    worst = tried[chunks]
    worst_cell = tried_cell[chunks]
}

# Whether `n` chunks fit the budget; the estimate of each count is made once
# (tried[n], tried_cell[n]) and reported on standard error.
function fits(n) {
    if (!(n in tried)) {
        set_pieces(n)
        last_set = n
        tried[n] = estimate(n)
        tried_cell[n] = worst_cell
        printf("lay-out-chunks: %d chunks: slowest step %.2f ms\n", n, tried[n] / 1e6) > "/dev/stderr"
    }
    return tried[n] <= budget_ns
}

# Not even one polyline per chunk fits: that layout, the finest there is,
# with a word about it.
function no_layout_fits() {
    chunks = records
    if (chunks != last_set) set_pieces(chunks)
    worst = tried[chunks]
    worst_cell = tried_cell[chunks]
    printf("lay-out-chunks: no layout meets the budget of %s ms; one polyline per chunk, slowest step %.3f ms\n",
           budget_ms, worst / 1e6) > "/dev/stderr"
}

# What every frame of a rebuild may draw, and what its first step releases,
# per cell: the work of all chunks in view, whatever the chunk count.
function work_of_all_chunks(width, drawn, released,    q) {
    delete diff
    for (q = 0; q < pieces; q++) add_work(piece_record[q], constant["DRAWN_EDGE_NS"] * piece_edges[q], width)
    summed_grid(width, drawn)
    delete diff
    for (q = 0; q < pieces; q++) add_work(piece_record[q], constant["RELEASED_LINE_NS"], width)
    summed_grid(width, released)
}

# Drawing what is in view (every frame) and releasing the copies of the
# rebuild before (chunk 0) do not shrink with more chunks, nor does the step
# itself; the box tests come down to one per step at one polyline per chunk.
# Cutting polylines to even out the count only adds pieces and edges, so the
# whole set as it is read bounds them from below. When that floor is over the
# budget at some cell no chunk count can fit, and searching all of them would
# take hours on a large set to fall back on a layout no better than any other:
# refuse at once, as for a budget below an empty step.
function refuse_below_floor(    width, q, drawn, released, i, j, row, value, most, most_drawn, most_released, most_cell, fixed) {
    width = grid_j1 - grid_j0 + 2
    work_of_all_chunks(width, drawn, released)
    most = -1
    most_cell = ""
    for (i = 0; i <= grid_i1 - grid_i0; i++) {
        row = i * width
        for (j = 0; j <= grid_j1 - grid_j0; j++) {
            value = (((row + j) in drawn) ? drawn[row + j] : 0) + (((row + j) in released) ? released[row + j] : 0)
            if (value > most) {
                most = value
                most_drawn = ((row + j) in drawn) ? drawn[row + j] : 0
                most_released = ((row + j) in released) ? released[row + j] : 0
                most_cell = sprintf("%.6g %.6g", -180 + (i + grid_i0) * cell, -90 + (j + grid_j0) * cell)
            }
        }
    }
    fixed = constant["STEP_NS"] + constant["BOX_TEST_NS"]
    if (fixed + most <= budget_ns) return
    fail(sprintf("no chunk count can meet the frame budget of %s ms: in view of the cell at %s every rebuild has a step " \
                 "of at least %s ms, however many chunks (drawing the edges in view %s ms, releasing the copies " \
                 "of the rebuild before %s ms, the step and a box test %s ms); give a larger --frame-budget " \
                 "(over %s ms), or coarser data (a coarser --resolution, or fewer lines in that area)",
                 budget_ms, most_cell, ms_text(fixed + most), ms_text(most_drawn), ms_text(most_released),
                 ms_text(fixed), ms_text(fixed + most)))
}

# Nanoseconds as milliseconds to four significant digits, without an
# exponent, as the budget is given: a few nanoseconds of step beside ten
# milliseconds of release read 0.000023, not 2.3e-05.
function ms_text(ns,    v, places, text) {
    v = ns / 1e6
    if (v <= 0) return "0"
    places = 3 - floor(log(v) / log(10))
    if (places < 0) places = 0
    if (places > 6) places = 6
    text = sprintf("%." places "f", v)
    if (text ~ /\./) { sub(/0+$/, "", text); sub(/\.$/, "", text) }
    return text
}

# Ranks the records by the one-degree cell of their box's centre (row by
# row from the south-west, input order within a cell): rank_of[record].
function spatial_order(    r, c, cells, start, total) {
    for (r = 1; r <= records; r++) {
        c = cell_index((min_x[r] + max_x[r]) / 2, (min_y[r] + max_y[r]) / 2)
        cell_of[r] = c
        in_cell[c]++
    }
    total = 0
    for (c = 0; c < 360 * 181; c++) {
        if (!(c in in_cell)) continue
        start[c] = total
        total += in_cell[c]
    }
    for (r = 1; r <= records; r++) rank_of[r] = start[cell_of[r]]++
}

function cell_index(x, y,    i, j) {
    i = floor(x + 180); if (i < 0) i = 0; if (i > 359) i = 359
    j = floor(y + 90); if (j < 0) j = 0; if (j > 180) j = 180
    return j * 360 + i
}

# The grid cells each record counts for (rebuild-cost.txt), and its work in
# view.
function piece_ranges(    r) {
    grid_i0 = grid_j0 = 1e9
    grid_i1 = grid_j1 = -1e9
    for (r = 1; r <= records; r++) {
        i_lo[r] = floor((min_x[r] + 180 - half_width) / cell)
        i_hi[r] = ceiling((max_x[r] + 180 + half_width) / cell) - 1
        j_lo[r] = floor((min_y[r] + 90 - half_width) / cell)
        j_hi[r] = ceiling((max_y[r] + 90 + half_width) / cell) - 1
        if (i_lo[r] < grid_i0) grid_i0 = i_lo[r]
        if (i_hi[r] > grid_i1) grid_i1 = i_hi[r]
        if (j_lo[r] < grid_j0) grid_j0 = j_lo[r]
        if (j_hi[r] > grid_j1) grid_j1 = j_hi[r]
    }
}

# The pieces for `n` chunks: the first (n - records mod n) mod n records of
# three or more points are cut in two, then two-point ones if there are not
# enough. Piece q has record piece_record[q], half piece_half[q] (0 whole,
# 1 first half, 2 second half) and edges piece_edges[q]; pieces are made in
# rank order, so q is also the rank. Pieces of a cut record take adjacent
# ranks.
function set_pieces(n,    to_cut, long_ones, r, q, cut, m, rank_record, k) {
    delete cut
    to_cut = (n - records % n) % n
    long_ones = 0
    for (r = 1; r <= records && long_ones < to_cut; r++)
        if (count[r] >= 3) { cut[r] = 1; long_ones++ }
    for (r = 1; r <= records && long_ones < to_cut; r++)
        if (count[r] == 2) { cut[r] = 1; long_ones++ }
    if (long_ones < to_cut) fail("cannot even out " records " polylines into " n " chunks")
    # Ranks after the cuts: each cut record before a record in rank order
    # shifts it by one.
    delete rank_record
    for (r = 1; r <= records; r++) rank_record[rank_of[r]] = r
    pieces = 0
    for (k = 0; k < records; k++) {
        r = rank_record[k]
        if (r in cut) {
            m = int((count[r] + 1) / 2)
            if (count[r] == 2) m = 2  # the inserted midpoint becomes point 2 of 3
            add_piece(r, 1, m - 1)
            add_piece(r, 2, (count[r] == 2) ? 1 : count[r] - m)
        } else {
            add_piece(r, 0, count[r] - 1)
        }
    }
    chunk_size = pieces / n
    delete position_of
    for (k = 0; k < pieces; k++) {
        q = k
        piece_position[q] = (k % n) * chunk_size + int(k / n)
        position_of[piece_record[q], piece_half[q]] = piece_position[q]
    }
}

function add_piece(r, half, edges) {
    piece_record[pieces] = r
    piece_half[pieces] = half
    piece_edges[pieces] = edges < 0 ? 0 : edges
    pieces++
}

# The estimated slowest frame of a rebuild in `n` chunks (rebuild-cost.txt):
# for each chunk the work in view of its pieces is summed over the grid
# cells with a two-dimensional difference array, and the drawing of
# everything in view (and, for chunk 0, its release) added. Sets worst_cell.
function estimate(n,    c, q, width, i, j, row, acc, column, value, most, most_cell, best, best_cell, k_ij, drawn, released) {
    width = grid_j1 - grid_j0 + 2
    best = -1
    # The chunk of each piece, from its place in the file, as the plug-in
    # scans it.
    delete first_in_chunk
    for (q = pieces - 1; q >= 0; q--) {
        c = int(piece_position[q] / chunk_size)
        next_in_chunk[q] = (c in first_in_chunk) ? first_in_chunk[c] : -1
        first_in_chunk[c] = q
    }
    work_of_all_chunks(width, drawn, released)
    for (c = 0; c < n; c++) {
        delete diff
        for (q = (c in first_in_chunk) ? first_in_chunk[c] : -1; q >= 0; q = next_in_chunk[q])
            add_work(piece_record[q], constant["ENTERED_LINE_NS"] + constant["CLIPPED_EDGE_NS"] * piece_edges[q], width)
        delete column
        most = 0
        most_cell = ""
        for (i = 0; i <= grid_i1 - grid_i0; i++) {
            acc = 0
            row = i * width
            for (j = 0; j <= grid_j1 - grid_j0; j++) {
                if ((row + j) in diff) acc += diff[row + j]
                value = (column[j] += acc)
                if ((row + j) in drawn) value += drawn[row + j]
                if (c == 0 && (row + j) in released) value += released[row + j]
                if (value > most) { most = value; most_cell = i SUBSEP j }
            }
        }
        value = constant["STEP_NS"] + constant["BOX_TEST_NS"] * chunk_size + most
        if (value > best) { best = value; best_cell = most_cell }
    }
    if (best_cell == "") {
        worst_cell = "-"
    } else {
        split(best_cell, k_ij, SUBSEP)
        worst_cell = sprintf("%.6g %.6g", -180 + (k_ij[1] + grid_i0) * cell, -90 + (k_ij[2] + grid_j0) * cell)
    }
    return best
}

# The sums of the difference array diff over the grid into out (cells that
# sum to 0 left out).
function summed_grid(width, out,    i, j, row, acc, column) {
    delete out
    for (i = 0; i <= grid_i1 - grid_i0; i++) {
        acc = 0
        row = i * width
        for (j = 0; j <= grid_j1 - grid_j0; j++) {
            if ((row + j) in diff) acc += diff[row + j]
            if ((column[j] += acc) != 0) out[row + j] = column[j]
        }
    }
}

# Adds `w` to the cells that record r counts for (diff, a difference array
# over the grid, `width` cells to a column).
function add_work(r, w, width) {
    diff[(i_lo[r] - grid_i0) * width + j_lo[r] - grid_j0] += w
    diff[(i_lo[r] - grid_i0) * width + j_hi[r] + 1 - grid_j0] -= w
    diff[(i_hi[r] + 1 - grid_i0) * width + j_lo[r] - grid_j0] -= w
    diff[(i_hi[r] + 1 - grid_i0) * width + j_hi[r] + 1 - grid_j0] += w
}

# Writes the record read in pass 2 (points px[1..have]) as its piece or
# pieces.
function flush(    m) {
    if (record == 0) return
    if ((record SUBSEP 0) in position_of) {
        emit(position_of[record, 0], 1, have)
    } else if (have >= 3) {
        m = int((have + 1) / 2)
        emit(position_of[record, 1], 1, m)
        emit(position_of[record, 2], m, have)
    } else {
        px[3] = px[2]; py[3] = py[2]
        px[2] = sprintf("%.6f", (px[1] + px[3]) / 2)
        py[2] = sprintf("%.6f", (py[1] + py[3]) / 2)
        emit(position_of[record, 1], 1, 2)
        emit(position_of[record, 2], 2, 3)
    }
    record = 0
}

function emit(position, from, to,    k, x0, y0, x1, y1, text) {
    x0 = x1 = px[from] + 0
    y0 = y1 = py[from] + 0
    text = ""
    for (k = from; k <= to; k++) {
        if (px[k] + 0 < x0) x0 = px[k] + 0
        if (px[k] + 0 > x1) x1 = px[k] + 0
        if (py[k] + 0 < y0) y0 = py[k] + 0
        if (py[k] + 0 > y1) y1 = py[k] + 0
        text = text "|" px[k] " " py[k]
    }
    printf "%d\t%d %.6f %.6f %.6f %.6f %d%s\n", position, position, x0, y0, x1, y1, to - from + 1, text
}

# The polylines and edges (cell_lines, cell_edges) of the whole set that
# count for the cell whose south-west corner is "lon lat".
function work_in_cell(corner,    xy, r) {
    cell_lines = cell_edges = 0
    if (corner == "-") return
    split(corner, xy, " ")
    for (r = 1; r <= records; r++) {
        if (xy[1] - half_width < max_x[r] && xy[1] + cell + half_width > min_x[r] &&
            xy[2] - half_width < max_y[r] && xy[2] + cell + half_width > min_y[r]) {
            cell_lines++
            cell_edges += count[r] - 1
        }
    }
}

function floor(v,    t) { t = int(v); return (t > v) ? t - 1 : t }
function ceiling(v,    t) { t = int(v); return (t < v) ? t + 1 : t }

function fail(why) {
    printf("lay-out-chunks: %s\n", why) > "/dev/stderr"
    failed = 1
    exit 1
}
