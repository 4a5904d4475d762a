#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (mingw-w64) from Debian 13's own qt6-base
# source, the same version as the installed Qt, whose moc, rcc and uic it
# uses. The result is cached, keyed by everything that changes it, and reused
# while the key holds. It also keeps the licences of what went into each DLL,
# which the Windows package ships (cmake/windows_runtime.cmake).
#   qt-windows-sdk.sh          build it if the cache lacks it; print its folder
#   qt-windows-sdk.sh --check  exit 0 only if the cached SDK matches the key
# It runs on Debian 13 (scripts/windows.sh enters a Debian 13 root elsewhere).
set -euo pipefail
script_dir=$(cd "$(dirname "$0")" && pwd)
bash "$script_dir/debian13.sh" --native || {
    echo "Qt for Windows is built on Debian 13; scripts/windows.sh does that anywhere" >&2
    exit 1
}

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
gxx=x86_64-w64-mingw32-g++-posix
gxx_version="$($gxx -dumpfullversion) $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"

# The dfsg tarball lacks the tablet library, hence no tablet events.
configure_options=(-release -shared -xplatform win32-g++ -qt-host-path /usr
    -nomake examples -nomake tests
    -no-feature-network -no-feature-sql -no-feature-dbus -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-opengl -no-feature-tabletevent
    -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-harfbuzz -no-freetype -no-zstd)

# Debian's patches come with its source version; the toolchain file and this
# recipe are hashed whole.
key="qt6-base $qt_version
mingw g++ $gxx_version
configure ${configure_options[*]}
toolchain $(sha256sum < "$script_dir/../cmake/mingw-w64.cmake" | cut -c1-64)
recipe $(sha256sum < "$0" | cut -c1-64)"
key_hash=$(printf '%s' "$key" | sha256sum | cut -c1-16)

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/pictoclip"
sdk="$cache_root/qt-$qt_version-win64-$key_hash"

matches() { [[ -f "$sdk/pictoclip-sdk.key" && "$(cat "$sdk/pictoclip-sdk.key")" == "$key" ]]; }

if [[ "${1:-}" == --check ]]; then
    if matches; then echo "$sdk"; exit 0; fi
    echo "no SDK in the cache for this key:" >&2
    echo "$key" >&2
    exit 1
fi

if matches; then
    echo "$sdk"
    exit 0
fi
# One build of a key at a time: a second run waits, then uses the first's.
mkdir -p "$cache_root"
exec 9>"$cache_root/qt-$key_hash.lock"
flock 9
if matches; then
    echo "$sdk"
    exit 0
fi

echo "Building Qt $qt_version for Windows into $sdk (once; later runs reuse it)" >&2
start=$(date +%s)
work="$cache_root/work-$key_hash"
# The source's download is kept: apt checks it against the signed lists
# before using it again.
sources="$cache_root/qt6-base-source"
rm -rf "$work" "$sdk"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.d" "$sources"

# A private source list mirroring the machine's own, so that the system's apt
# set-up and lists are left as they are.
shopt -s nullglob
for file in /etc/apt/sources.list.d/*.sources; do
    sed -E 's/^Types:.*/Types: deb-src/' "$file" > "$work/apt/sources.d/$(basename "$file")"
done
: > "$work/apt/sources.list"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$file" ]] && sed -nE 's/^deb[[:space:]]/deb-src /p' "$file" >> "$work/apt/sources.list"
done
shopt -u nullglob
apt_options=(-o "Dir::Etc::sourcelist=$work/apt/sources.list"
             -o "Dir::Etc::sourceparts=$work/apt/sources.d"
             -o "Dir::State::Lists=$work/apt/lists"
             -o "Dir::Cache=$work/apt/cache")
apt-get "${apt_options[@]}" update -qq >&2
(cd "$sources" && apt-get "${apt_options[@]}" source --download-only -qq "qt6-base=$qt_version" >&2)
version=${qt_version#*:}
find "$sources" -type f ! -name "qt6-base_$version.*" ! -name "qt6-base_${version%-*}.orig.*" -delete

# dpkg-source applies debian/patches (the security fixes among them).
dpkg-source --no-check -x "$sources/qt6-base_$version.dsc" "$work/src" >&2
[[ -s "$work/src/debian/patches/series" ]] && [[ -d "$work/src/.pc" ]] || {
    echo "Debian's patches were not applied" >&2; exit 1; }

mkdir -p "$work/build"
(
    cd "$work/build"
    "$work/src/configure" -prefix "$sdk" "${configure_options[@]}" -- -G Ninja \
        "-DCMAKE_TOOLCHAIN_FILE=$script_dir/../cmake/mingw-w64.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    cmake --build . --parallel "${PICTOCLIP_JOBS:-$(nproc)}"
    cmake --install .
) >"$work/build.log" 2>&1 || {
    tail -n 60 "$work/build.log" >&2
    echo "Qt build failed; the whole log: $work/build.log" >&2
    exit 1
}

# The licences: Qt's licence texts, Debian's copyright file of the patched
# source, and for each DLL the attribution files (qt_attribution.json) and the
# third-party licence texts they name, of the sources the compiler read for it
# and for the static libraries it links. notices.txt lists each DLL with its
# own, relative to licences/qt.
licences="$sdk/licences"
mkdir -p "$licences/qt/debian"
cp -r "$work/src/LICENSES" "$licences/qt/"
cp "$work/src/debian/copyright" "$licences/qt/debian/"
echo "qt6-base $qt_version" >"$licences/source.txt"
perl - "$work/src" "$work/build" "$licences" <<'PERL' || { echo "cannot gather Qt's licences" >&2; exit 1; }
use strict;
use warnings;
use JSON::PP;
use File::Basename qw(dirname basename);
use File::Copy qw(copy);
use File::Find qw(find);
use File::Path qw(make_path);

my ($src, $build, $out) = @ARGV;
chdir $build or die "cannot enter $build: $!";

# "a/b/../c" as "a/c", without asking the file system.
sub tidy {
    my ($path) = @_;
    my @parts;
    for my $part (split m{/+}, $path) {
        next if $part eq '.' || $part eq '';
        if ($part eq '..' && @parts && $parts[-1] ne '..') { pop @parts } else { push @parts, $part }
    }
    return ($path =~ m{^/} ? '/' : '') . join('/', @parts);
}

# What ninja knows of a target: the rule that makes it, its inputs.
my %queried;
sub query {
    my ($target) = @_;
    return @{$queried{$target}} if $queried{$target};
    my ($rule, @inputs) = ('');
    my $section = '';
    for (`ninja -t query '$target'`) {
        chomp;
        if (/^  input: (\S+)/) { $rule = $1; $section = 'input' }
        elsif (/^  outputs:/) { $section = 'outputs' }
        elsif ($section eq 'input' && /^    (?:\| )?(\S+)$/) { push @inputs, $1 }
    }
    $queried{$target} = [$rule, @inputs];
    return ($rule, @inputs);
}

# The object files a DLL is linked from, with those of the static libraries
# it links.
sub objects {
    my ($target) = @_;
    my ($rule, @inputs) = query($target);
    my @objects = grep { /\.obj$/ } @inputs;
    for my $input (grep { /\.a$/ } @inputs) {
        my ($input_rule) = query($input);
        push @objects, objects($input) if $input_rule =~ /STATIC_LIBRARY/;
    }
    return @objects;
}

# The files of the source that the compiler read for each object.
my (%read, $object);
for (`ninja -t deps`) {
    chomp;
    if (/^(\S.*): #deps/) { $object = $1 }
    elsif (/^    (\S.*)$/ && defined $object) {
        my $read = $1;
        my $file = tidy($read =~ m{^/} ? $read : "$build/$read");
        push @{$read{$object}}, substr($file, length($src) + 1) if index($file, "$src/") == 0;
    }
}

# The attribution entries of the whole source, each with the files it covers.
my @entries;
my $json = JSON::PP->new->relaxed->loose;
find({ no_chdir => 1, wanted => sub {
    return unless basename($_) eq 'qt_attribution.json';
    my $file = substr($_, length($src) + 1);
    my $dir = dirname($file);
    open my $in, '<', $_ or die "$_: $!";
    my $data = $json->decode(do { local $/; <$in> });
    for my $entry (ref $data eq 'ARRAY' ? @$data : ($data)) {
        my $list = sub { my $v = shift; return () unless defined $v; ref $v ? @$v : split ' ', $v };
        my @notices = map { $list->($entry->{$_}) } qw(LicenseFile LicenseFiles CopyrightFile);
        my @files = $list->($entry->{Files});
        # Licences named only by their SPDX identifiers are Qt's LICENSES/ texts.
        my @texts = grep { -f "$src/$_" } map { "LICENSES/$_.txt" }
                    grep { !/^(AND|OR|WITH)$/ } split /[\s()]+/, $entry->{LicenseId} // '';
        push @entries, {
            json => $file,
            notices => [(map { tidy("$dir/$_") } @notices), @texts],
            files => @files ? [map { tidy("$dir/$_") } @files] : undef,
            under => tidy($entry->{Path} ? "$dir/$entry->{Path}" : $dir),
        };
    }
}}, $src);

sub copy_out {
    my ($file) = @_;
    make_path(dirname("$out/qt/$file"));
    copy("$src/$file", "$out/qt/$file") or die "cannot copy $file: $!";
}

# Each DLL the build links, with the notices of the attribution files that
# cover a file read for it: the attribution file itself and the licence texts
# it names.
open my $list, '>', "$out/notices.txt" or die;
for (`ninja -t targets all`) {
    next unless /^(\S+\.dll): \S*LIBRARY_LINKER/;
    my $dll = $1;
    my %used = map { $_ => 1 } map { @{$read{$_} // []} } objects($dll);
    my @used = keys %used;
    # An attribution file goes whole, with the notices of all its entries.
    my (%covered, %notices);
    for my $entry (@entries) {
        $covered{$entry->{json}} ||= $entry->{files}
            ? grep { $used{$_} } @{$entry->{files}}
            : grep { index($_, "$entry->{under}/") == 0 } @used;
    }
    for my $entry (grep { $covered{$_->{json}} } @entries) {
        $notices{$_} = 1 for $entry->{json}, @{$entry->{notices}};
    }
    my @notices = sort keys %notices;
    copy_out($_) for @notices;
    print $list join(' ', $dll, @notices), "\n";
}
close $list;
PERL
printf '%s' "$key" > "$sdk/pictoclip-sdk.key"
rm -rf "$work"
echo "Qt for Windows built in $(( $(date +%s) - start )) s" >&2
echo "$sdk"
