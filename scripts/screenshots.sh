#!/usr/bin/env bash
# Takes the README's screenshots of the designer: a real window under Xvfb, driven by xdotool.
# Needs a build (scripts/dev.sh test), and the packages xvfb, xauth, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/samples/shop.db3 "$work/"

cat > "$work/drive.sh" <<DRIVE
set -e
cd "$work"
"$top/build/bin/orlo" &
sleep 2
xdotool mousemove 60 54 click 1 type "sales"; xdotool key Return
xdotool mousemove 448 51 click 1; sleep 1.5
xdotool type "$work/shop.db3"; xdotool key Return; sleep 2
xdotool mousemove 620 101 click 1 type "72"; xdotool key Return
xdotool type "44"; xdotool key Return; xdotool type "1"; xdotool key Return
xdotool mousemove 348 84 click 1 type "66"; xdotool key Return
xdotool type "50"; xdotool key Return; xdotool type "40"; xdotool key Return
sleep 0.3
import -window root "$work/condensed.png"
xdotool mousemove 56 8 click 1; sleep 0.5; xdotool key Down Return; sleep 1.5
xdotool mousemove 275 260 click 1 type "Orlo Shop - Sales by Region and Representative"
xdotool key Return; xdotool type "2"; xdotool key Return; xdotool type "1"; xdotool key Return
xdotool type "Region     Rep        Product              Qty          Amount"
xdotool key Return; xdotool type "2"; xdotool key Return; xdotool type "1"; xdotool key Return
sleep 1.5
import -window root "$work/expanded.png"
kill %1
DRIVE
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/drive.sh"
convert "$work/condensed.png" -crop 681x168+0+0 docs/designer-condensed.png
convert "$work/expanded.png" -crop 681x382+0+0 docs/designer-expanded.png
echo "wrote docs/designer-condensed.png and docs/designer-expanded.png"
