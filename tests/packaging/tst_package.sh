#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a temporary root, and checks
# what a user of the package gets: the programs run from there, the sample report comes out as
# in the build folder, the help document is where the designer looks for it, the desktop entry,
# the report file type, the icons and the manual pages are sound, and lintian finds no error.
#
# Usage: tst_package.sh CPACK BUILD_DIR SOURCE_DIR VERSION FINDHELP
# (FINDHELP prints the help document the designer's Help command opens for a program folder.)
# Exits 77 (skipped) only when the packaging tools are not installed.
set -uo pipefail

cpack=$1 build=$2 src=$3 version=$4 findhelp=$5

missing=()
for tool in "$cpack" dpkg-deb dpkg-shlibdeps desktop-file-validate man lintian update-mime-database file; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIPPED: the packaging tools are not installed (${missing[*]}); scripts/dev.sh installs them"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() {
    echo "ok: $*"
}

# --- The package ----------------------------------------------------------------------------
if ! (cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
debs=("$work"/out/*.deb)
deb=${debs[0]}
[ ${#debs[@]} -eq 1 ] && [ -f "$deb" ] || { echo "FAIL: cpack made no single .deb: ${debs[*]}"; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orlo ] && pass "package name" || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] && pass "version $version" || fail "version is '$(field Version)', not $version"
depends=$(field Depends)
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0 sqlite3 qt6-qpa-plugins fonts-; do
    [[ ",$depends" == *[\ ,]"$dep"* ]] && pass "depends on $dep" || fail "Depends lacks $dep: $depends"
done
field Description | sed -n 2p | grep -q . && pass "extended description" || fail "no extended description"

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }

# --- The programs, run from the unpacked root ------------------------------------------------
for p in orlo kelvo; do
    [ -x "$root/usr/bin/$p" ] && pass "usr/bin/$p" || fail "no usr/bin/$p"
done
kelvo=$root/usr/bin/kelvo
got=$("$kelvo" --version 2>&1)
[ "$got" = "kelvo $version" ] && pass "kelvo --version" || fail "kelvo --version said '$got'"

# The sample reports from the installed samples, against the installed sample data, match the
# same reports made in the build folder.
export SOURCE_DATE_EPOCH=1765497600
samples=$root/usr/share/orlo/samples
for report in sales sales_html; do
    if "$kelvo" -o "$work/$report.out" "$samples/$report.rpt" 2>"$work/$report.err" \
        && "$build/bin/kelvo" -o "$work/$report.expected" "$build/samples/$report.rpt" \
        && [ -s "$work/$report.out" ] && cmp -s "$work/$report.out" "$work/$report.expected"; then
        pass "sample report $report.rpt"
    else
        fail "sample report $report.rpt: $(cat "$work/$report.err")"
        diff "$work/$report.expected" "$work/$report.out" | head -20
    fi
done
# A PDF is drawn on Qt's offscreen platform with a system font, both of which the package must
# bring along through its Depends.
if "$kelvo" -o "$work/sales.pdf" "$samples/sales.rpt" 2>"$work/pdf.err" \
    && "$build/bin/kelvo" -o "$work/expected.pdf" "$build/samples/sales.rpt" \
    && head -c 5 "$work/sales.pdf" | grep -q '%PDF-' && cmp -s "$work/sales.pdf" "$work/expected.pdf"; then
    pass "sample report as a PDF"
else
    fail "sample report as a PDF: $(cat "$work/pdf.err")"
fi
grep -q "Orlo Shop - Sales by Region" "$work/sales.out" && pass "the sample report's heading" \
    || fail "the sample report has no heading"

# The designer's Help command, run from the unpacked usr/bin, finds the installed help document.
help=$root/usr/share/doc/orlo/Helvarn.htm
found=$("$findhelp" "$root/usr/bin")
[ "$found" = "$help" ] && grep -qi "<html" "$help" && pass "the designer finds its help document" \
    || fail "the designer's Help finds '$found', not $help"
# Whatever the help document shows or links to beside itself is there too.
for link in $(grep -oE '(src|href)="[^"#:]+"' "$help" | sed -E 's/^(src|href)="(.*)"$/\2/' | sort -u); do
    [ -f "$(dirname "$help")/$link" ] && pass "help document's $link" || fail "the help document links to $link, which is not installed"
done
[ -s "$root/usr/share/doc/orlo/copyright" ] && pass "copyright" || fail "no copyright file"

# --- Desktop entry, report file type, icons --------------------------------------------------
desktop=$root/usr/share/applications/orlo.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
    pass "desktop-file-validate"
else
    fail "desktop-file-validate: $out"
fi
key() { sed -n "s/^$1=//p" "$desktop"; }
exec_program=$(key Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_program" ] && pass "Exec names usr/bin/$exec_program" || fail "Exec names '$exec_program'"
[[ "$(key Categories)" == *Office\;* && "$(key Categories)" == *Database\;* ]] && pass "categories" \
    || fail "categories: $(key Categories)"
icon=$(key Icon)
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    file -b "$png" 2>/dev/null | grep -q "PNG image data, $size x $size," && pass "icon $icon ${size}x$size" \
        || fail "icon $png is not a ${size}x$size PNG"
done
file -b "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" | grep -q SVG && pass "scalable icon" \
    || fail "no scalable icon"

# The file manager learns the type from the compiled MIME database: compile a copy and find the
# report glob under the type the desktop entry claims.
mime_type=$(key MimeType | cut -d';' -f1)
mkdir -p "$work/mime/packages"
cp "$root"/usr/share/mime/packages/*.xml "$work/mime/packages/"
if XDG_DATA_DIRS=$work update-mime-database "$work/mime" >"$work/mime.log" 2>&1 && [ ! -s "$work/mime.log" ] \
    && grep -q ":$mime_type:\*\.rpt$" "$work/mime/globs2"; then
    pass "report files (*.rpt) are $mime_type"
else
    fail "MIME database: $(cat "$work/mime.log") $(cat "$work/mime/globs2" 2>/dev/null)"
fi

# --- Manual pages ---------------------------------------------------------------------------
for page in orlo kelvo; do
    man_file=$root/usr/share/man/man1/$page.1.gz
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_file" 2>&1 >/dev/null)
    [ -f "$man_file" ] && [ -z "$warnings" ] && pass "man $page renders" || fail "man $page: $warnings"
    # Hyphens and minus signs as ASCII, so options can be looked for.
    LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$man_file" 2>/dev/null | sed 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g' >"$work/$page.txt"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES; do
        grep -q "^$section\$" "$work/$page.txt" || fail "man $page has no $section section"
    done
done
# Every option and exit code that kelvo --help names is in its manual page.
"$kelvo" --help >"$work/help.txt" 2>&1
for option in $(grep -oE '(^|[ ,])--?[a-zA-Z][a-zA-Z-]*' "$work/help.txt" | tr -d ' ,' | sort -u); do
    grep -qe "$option\b" "$work/kelvo.txt" && pass "man kelvo names $option" || fail "man kelvo does not name $option"
done
codes=$(sed -n '/[Ee]xit code/,$p' "$work/help.txt" | grep -oE '\b[0-9]+\b' | sort -u)
[ -n "$codes" ] || fail "kelvo --help names no exit codes"
exit_section=$(sed -n '/^EXIT STATUS$/,/^[A-Z]/p' "$work/kelvo.txt")
for code in $codes; do
    grep -qE "^ +$code +[A-Z]" <<<"$exit_section" && pass "man kelvo explains exit code $code" \
        || fail "man kelvo does not explain exit code $code"
done

# --- lintian: no errors; every warning kept is listed in the README ------------------------
lintian "$deb" >"$work/lintian.txt" 2>&1
grep -v "running with root privileges" "$work/lintian.txt"
if grep -q "^E: " "$work/lintian.txt"; then
    fail "lintian reports errors"
else
    pass "lintian: no errors"
fi
for tag in $(sed -n 's/^W: [^ ]*: \([a-z0-9-]*\).*/\1/p' "$work/lintian.txt" | sort -u); do
    grep -q "\`$tag\`" "$src/README.md" && pass "lintian warning $tag is listed in the README" \
        || fail "lintian warning $tag is not listed in the README"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
