#!/usr/bin/env bash
# Takes the README's screenshots of the designer: a real window under Xvfb, driven by xdotool.
# Needs a build (scripts/dev.sh test), and the packages xvfb, xauth, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/samples/shop.db3 "$work/"
convert -size 48x48 gradient:orange-red "$work/logo.gif"
convert -size 64x64 plasma:fractal "$work/paper.jpg"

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
# The query entry box, opened by a click in the query box.
xdotool mousemove 120 100 click 1; sleep 0.3
xdotool type "select region, rep, product, qty, amount"; xdotool key Return
xdotool type "from sales"; xdotool key Return
xdotool type "order by region, rep, saledate"; sleep 1.5
import -window root "$work/query.png"
xdotool key Escape; sleep 1.5
# Run, Make Query: the query page, with a scratch query run.
xdotool mousemove 94 8 click 1; sleep 0.5; xdotool key Down Down Return; sleep 1.5
xdotool mousemove 150 280 click 1
xdotool type "select region, count(*), sum(amount)"; xdotool key Return
xdotool type "from sales group by region;"
xdotool mousemove 76 200 click 1; sleep 2
import -window root "$work/querypage.png"
# Edit, Condense; then HTML output with a logo and a background.
xdotool mousemove 56 8 click 1; sleep 0.5; xdotool key Up Return; sleep 1.5
xdotool mousemove 548 44 click 1; sleep 0.3
xdotool mousemove 664 77 click 1; sleep 1.5
xdotool type "$work/logo.gif"; xdotool key Return; sleep 1
xdotool mousemove 664 103 click 1; sleep 1.5
xdotool type "$work/paper.jpg"; xdotool key Return; sleep 1.5
import -window root "$work/html.png"
kill %1
DRIVE
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/drive.sh"
convert "$work/condensed.png" -crop 681x168+0+0 docs/designer-condensed.png
convert "$work/expanded.png" -crop 681x382+0+0 docs/designer-expanded.png
convert "$work/query.png" -crop 681x382+0+0 docs/designer-query.png
convert "$work/querypage.png" -crop 681x382+0+0 docs/designer-query-page.png
convert "$work/html.png" -crop 681x168+0+0 docs/designer-html.png
echo "wrote docs/designer-{condensed,expanded,query,query-page,html}.png"

# The designer beside its preview: the sample report loaded, its headings shown, F5.
cp samples/sales.rpt "$work/"
cat > "$work/preview.sh" <<DRIVE
set -e
cd "$work"
"$top/build/bin/orlo" &
sleep 2
xdotool mousemove 20 8 click 1; sleep 0.5; xdotool key Down Return; sleep 4
xdotool mousemove 330 358 click 1; sleep 0.3
xdotool type "$work/sales.rpt"; xdotool key Return; sleep 2
xdotool mousemove 56 8 click 1; sleep 0.5; xdotool key Down Return; sleep 1.5
xdotool key F5; sleep 3
import -window root "$work/preview.png"
kill %1
DRIVE
xvfb-run -a -s "-screen 0 1600x900x24" bash "$work/preview.sh"
convert "$work/preview.png" -crop 1450x562+0+0 docs/designer-preview.png
echo "wrote docs/designer-preview.png"
