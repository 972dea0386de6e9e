#!/usr/bin/env bash
# The rows of the redraw, analysis, load, idle and file goals in one run, from the Release
# benchmark programs (build them first: scripts/bench, or cmake --build build/bench --target ...).
# Every program runs pinned with taskset to the same cores, so both sides of each ratio share
# them; each figure is the median of 5 repetitions, printed beside the machine's load average at
# the time it was taken (the machine may be busy with other work).
#   bench/goal_table.sh [cores] [idle seconds]   (cores "6,7" and 60 s per idle run when not given)
set -euo pipefail
cd "$(dirname "$0")/.."
cores=${1:-6,7}
idle_seconds=${2:-60}
bin=build/bench/bench
load() { cut -d' ' -f1-3 /proc/loadavg; }

# Median rows of one benchmark program: name, real time, the counters.
row() {
  local program=$1 filter=$2
  echo "== $program  [load $(load)]"
  taskset -c "$cores" "$bin/$program" --benchmark_filter="$filter" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=console 2>/dev/null | grep -E '_median|_min ' || true
}

# The rows of one benchmark program run as it registers them (its own iterations and repetitions),
# those matching a pattern: every run's lines (^BM_), or only the medians of its repetitions.
as_registered() {
  local program=$1 filter=$2 lines=$3
  echo "== $program  [load $(load)]"
  taskset -c "$cores" "$bin/$program" --benchmark_filter="$filter" --benchmark_report_aggregates_only=true \
    --benchmark_format=console 2>/dev/null | grep -E "$lines" || true
}

echo "# goal table, pinned to cores $cores, medians of 5"
echo "# redraw, 40 traces, 1,000,000 events in view: goal <= 16 ms"
row bench_trace_painter 'BM_RawPerColumn/1$|BM_Undersampled|BM_Averaging'
echo "# redraw, 40 traces, the same picture from 1, 4 and 16 M events: goal 16 M <= 16 ms and <= 1.5 x 1 M;"
echo "#   after a write (kept:0 a channel handed out whole, kept:2 one event) <= 2 x kept:1"
row bench_trace_painter 'BM_RawPerColumnByEvents'
echo "# recalc_vedba with its heading hook, 1,000,000 events, 2 threads: goal <= 100 ms"
row bench_vedba 'BM_RecalcVedba/events:1000000/largest:[01]/naive:0/heading:[01]/threads:2'
echo "# first load of a 1,000,000-event split in a fresh process: goal first_over_warm <= 1.5"
as_registered bench_mainloop 'BM_FirstLoadInAFreshProcess' '_median'
echo "# the same with memory nearly full and the rest in pieces (holds all but 4.5 GiB for a few seconds; skipped"
echo "#   when the machine cannot spare it): goal first_over_warm <= 2, first_compact_stalls 0"
as_registered bench_mainloop 'BM_FirstLoadWithMemoryNearlyFull' '_median'
echo "# 13 channels x 1,000,000 events written event by event through at(), as the readers write, against the same"
echo "#   writes through spans taken once: goal <= 1.05 x while nothing follows the write log (a split not yet drawn);"
echo "#   once a split has been drawn the log is followed for the store's life (...Followed); each benchmark has a store"
echo "#   of its own"
row bench_graph_data 'BM_EventWritesThrough'
echo "# warm load of a 1,000,000-event split: goal at most 240 ns/event of CPU (counters ns_per_event, cpu_ns_per_event)"
as_registered bench_mainloop 'BM_LoadMillionEventSplit' '^BM_'
echo "# load of a 1,000,000-event split with 8 instances present against without: goal rebuild_over_load <= 1"
as_registered bench_mainloop 'BM_LoadSplitWithInstancesAgainstWithout' '^BM_'
echo "# FFT sweep, 1,000,000 events, window 200, against a sweep comparing |Re X| of each bin, in turns: goal today_over_re_x <= 1"
row bench_spectra 'BM_SweepAgainstTheBuildsBefore'
echo "# KML export / one buffered write of its bytes: goal <= 3 x"
row bench_gps 'BM_KmlExport|BM_BufferedWriteOfKmlSize'
echo "# column text parse / reading the bytes: goal <= 5 x"
row bench_whole_file_inputs 'BM_ReadColumnBytes|BM_ParseColumnText'
# The scene's rows under Mesa's software renderer with two rendering threads, as on the goal's
# machine (the benchmarks draw into an EGL surfaceless context).
export LP_NUM_THREADS=2
echo "# scene strip, 12 traces x 1,000,000 events: goal >= 30 frames/s sub-sampled and not"
row bench_strip_2d 'BM_TwelveTraces1MEvents'
echo "# scene, pointer moves over parallel coordinates of 432,000 events: goals idle_move_cpu_ms < 1,"
echo "#   idle_move_frames 0, hover_move_frames 1, frame_over_bare <= 2"
row bench_scene_mouse 'BM_PointerMovesOverParallelCoordinates432kEvents'
echo "# scene, turning the XYZ plot (type 2) and the ball (type 3) of 1,000,000 points by the mouse: goal drag_over_bare <= 1.5"
row bench_scene_mouse 'BM_DragMillionPointInstanceAgainstPlainFrames'
echo "# scene, the dead-reckoning scene of 1,000,000 points against a bare glDrawArrays of its arrays: goal <= 1.5 x"
row bench_dead_reckoning_exports 'BM_DrSceneMillionPoints|BM_BareDrawArraysOfTheSameArrays'
echo "# scene, the dead-reckoning scene of 1,000,000 points while the hand turns it: goal >= 10 frames/s"
row bench_dead_reckoning_exports 'BM_DrSceneMillionPointsWhileTurnedByHand'
echo "# scene, 3-D histogram of 50^3 cells against its bare quads: goal <= 1.5 x"
row bench_instance_drawing 'BM_Histogram3d50Cubed'
echo "# scene, menu of an engaged XYZ plot, ball and dead-reckoning view (and the XYZ plot's while the hovered row"
echo "#   changes every frame): goal >= 100 frames/s each; the frame with no menu at most 1.05 x the same frame keeping nothing"
echo "#   (keeping_over_nothing of BM_NoMenuAgainstKeepingNothingInTurns and BM_NoMenuSceneMovedAgainstKeepingNothingInTurns,"
echo "#   the latter the frame whose scene moved since it was kept, which keeps it anew; moving_over_nothing and"
echo "#   last_over_nothing of BM_NoMenuMovementAgainstKeepingNothingInTurns; both frames drawn in turns)"
row bench_instance_menus 'BM_NoMenu|BM_MenuOf'
echo "# scene, 18 instances of 10,000 points with their labels and the engaged instance's menu: goal >= 41.4 frames/s"
row bench_instance_drawing 'BM_EighteenInstancesOf10000PointsWithLabels'
echo "# scene, main-loop passes with the demo card's eight instances: goals idle_pass_cpu_ms < 1, idle_pass_frames 0"
as_registered bench_mainloop 'BM_SceneOfEightDemoCardInstances' '^BM_'
echo "# scene, a click on a menu row of one of the demo card's eight instances: goal effect_frames 1 (the next"
echo "#   frame shows its effect), effect_passes 0"
as_registered bench_mainloop 'BM_ClickOnAMenuRowOfOneOfEightDemoCardInstances' '^BM_'
echo "# scene, nine demo-card instances and the mouse: goals hover_over_menu <= 1.5, row_click_over_menu <= 1.5,"
echo "#   rebuild_click_over_goal <= 1, engage_menu_frame 1, line_up_over_scene <= 2"
as_registered bench_mainloop 'BM_NineDemoCardInstancesAnswerTheMouse' '^BM_'
echo "# scene, eight demo-card instances, a new one made from the add menu, then \"Line up\": goals grow_over_scene <= 2,"
echo "#   line_up_over_scene <= 2"
as_registered bench_mainloop 'BM_EightDemoCardInstancesGrowANewOneAndLineUp' '^BM_'
echo "# scene, nine demo-card instances, the XYZ plot turned by the hand, keeping against keeping nothing in turns:"
echo "#   goals drag_over_unkept <= 0.5 (the rest put back), release_over_unkept <= 1.05, whole_over_unkept <= 1.05"
as_registered bench_mainloop 'BM_NineDemoCardInstancesOneTurnedByHand' '_median'
unset LP_NUM_THREADS
echo "# idle with the demo card loaded: goal <= 0.5 % of a core (5 runs of $idle_seconds s, median)"
shares=()
for k in 1 2 3 4 5; do
  line=$(taskset -c "$cores" xvfb-run -a "$bin/bench_idle" "$idle_seconds" 2>/dev/null | grep '^idle' || true)
  echo "run $k  [load $(load)]: $line"
  shares+=("$(sed -n 's/.*: \([0-9.]*\) % of one core.*/\1/p' <<<"$line")")
done
printf '%s\n' "${shares[@]}" | sort -g | sed -n 3p | sed 's/^/idle median, % of one core: /'
