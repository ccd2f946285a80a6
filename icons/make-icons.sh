#!/usr/bin/env bash
# Renders the bundle icons from icon.svg with ImageMagick: PNGs, a Windows ICO and an ICNS file.
set -euo pipefail
cd "$(dirname "$0")"

render() { # size output
  convert -background none -density 1536 icon.svg -resize "$1x$1" -depth 8 "PNG32:$2"
}

render 32 32x32.png
render 128 128x128.png
render 256 128x128@2x.png
convert -background none -density 1536 icon.svg -depth 8 -define icon:auto-resize=256,128,64,48,32,16 icon.ico

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
render 512 "$tmp/512.png"
# ICNS: "icns" + total length, then one chunk per PNG (type, chunk length, data), lengths big-endian.
node - "$tmp" <<'JS'
const fs = require('node:fs');
const path = require('node:path');
const tmp = process.argv[2];
const chunks = [['ic07', '128x128.png'], ['ic08', '128x128@2x.png'], ['ic09', path.join(tmp, '512.png')]].map(([type, file]) => {
  const data = fs.readFileSync(file);
  const head = Buffer.alloc(8);
  head.write(type, 0, 'ascii');
  head.writeUInt32BE(data.length + 8, 4);
  return Buffer.concat([head, data]);
});
const body = Buffer.concat(chunks);
const head = Buffer.alloc(8);
head.write('icns', 0, 'ascii');
head.writeUInt32BE(body.length + 8, 4);
fs.writeFileSync('icon.icns', Buffer.concat([head, body]));
JS
