// The game's picture read back from a screenshot of the page as the colour indices the
// game drew, whatever the scale the page shows it at.

// The 16 colours of the game (picture/screen.cpp).
const PALETTE = [[0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
  [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
  [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255]];

function nearestColour(r, g, b) {
  let best = 0, bestDistance = Infinity;
  PALETTE.forEach(([pr, pg, pb], i) => {
    const d = (r - pr) ** 2 + (g - pg) ** 2 + (b - pb) ** 2;
    if (d < bestDistance) [best, bestDistance] = [i, d];
  });
  return PALETTE[best];
}

function parsePpm(data) {
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(data.toString('latin1', 0, 40));
  return { width: Number(header[1]), height: Number(header[2]), rgb: data.subarray(header[0].length) };
}

// Where the picture lies on the page (CSS pixels) and the whole CSS pixels around it
// to take a screenshot of.
export async function boxOfPicture(page) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height, ratio: window.devicePixelRatio };
  });
  box.clip = { x: Math.floor(box.x), y: Math.floor(box.y),
               width: Math.ceil(box.x + box.width) - Math.floor(box.x),
               height: Math.ceil(box.y + box.height) - Math.floor(box.y) };
  return box;
}

// The screenshot of BOX's clip (a binary PPM) as a 640x480 PPM of the game's colours:
// each game pixel read at its centre and taken as the palette colour nearest to it, as
// at a fractional scale the smoothing that keeps the edges even reaches a little way in.
export function pictureFromShot(ppm, box) {
  const shot = parsePpm(ppm);
  const scale = shot.width / box.clip.width; // device pixels a CSS pixel
  const out = Buffer.alloc(640 * 480 * 3);
  for (let y = 0; y < 480; ++y) {
    const sy = Math.floor((box.y - box.clip.y + (y + 0.5) * box.height / 480) * scale);
    for (let x = 0; x < 640; ++x) {
      const sx = Math.floor((box.x - box.clip.x + (x + 0.5) * box.width / 640) * scale);
      const i = (sy * shot.width + sx) * 3;
      const colour = nearestColour(shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]);
      out.set(colour, (y * 640 + x) * 3);
    }
  }
  return Buffer.concat([Buffer.from('P6\n640 480\n255\n'), out]);
}
