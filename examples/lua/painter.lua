-- Stroke painter: records a paint script that paints the picture with brush
-- strokes, coarse to fine.
--
--   tessary paint examples/photos/coffee.png out/painting.png --script examples/lua/painter.lua
--
-- The picture is blurred once per brush size. The largest brush covers the
-- whole canvas with an underpainting; every finer brush paints only where its
-- (less blurred) view of the picture differs from the coarser one, that is
-- along edges and in detailed areas. Each stroke starts with the colour under
-- its first point and follows the image's edges: it moves across the
-- brightness gradient's direction, bending as the edges bend, and stops where
-- the picture's colour moves away from the stroke's colour.
--
-- Sliders (0..1000, the script sees 0..1; 0 keeps the default):
--   1  detail: lower values paint fewer fine strokes (default 0.5)
--   2  stroke length (default 0.5)
--   3  colour liveliness: saturation and colour jitter (default 0.5)
-- variantVal seeds the random choices (strokes' order and jitter).

local W, H = width, height
local function slider(v, default)
  if v == nil or v <= 0 then return default end
  return v
end
local detail = slider(sliderVal1, 0.5)
local lengthScale = slider(sliderVal2, 0.5)
local liveliness = slider(sliderVal3, 0.5)
math.randomseed(variantVal ~= 0 and variantVal or 1554)

local floor, sqrt, max, min, abs, random = math.floor, math.sqrt, math.max, math.min, math.abs, math.random

-- ---- The picture ------------------------------------------------------------

local N = W * H
local R, G, B = {}, {}, {}
for y = 0, H - 1 do
  local row = y * W
  for x = 0, W - 1 do
    local r, g, b = get_rgb(x, y)
    R[row + x], G[row + x], B[row + x] = r, g, b
  end
end

-- Box blur of radius rad along rows, then along columns (clamped edges).
local function blur(src, rad)
  if rad < 1 then return src end
  local tmp, out = {}, {}
  local span = 2 * rad + 1
  for y = 0, H - 1 do
    local row = y * W
    local sum = 0
    for k = -rad, rad do sum = sum + src[row + min(max(k, 0), W - 1)] end
    for x = 0, W - 1 do
      tmp[row + x] = sum / span
      sum = sum + src[row + min(x + rad + 1, W - 1)] - src[row + max(x - rad, 0)]
    end
  end
  for x = 0, W - 1 do
    local sum = 0
    for k = -rad, rad do sum = sum + tmp[min(max(k, 0), H - 1) * W + x] end
    for y = 0, H - 1 do
      out[y * W + x] = sum / span
      sum = sum + tmp[min(y + rad + 1, H - 1) * W + x] - tmp[max(y - rad, 0) * W + x]
    end
  end
  return out
end

-- A view of the picture for one brush: colours blurred twice (close to a
-- Gaussian) and their brightness.
local function view(rad)
  local v = { r = blur(blur(R, rad), rad), g = blur(blur(G, rad), rad), b = blur(blur(B, rad), rad), lum = {} }
  local vr, vg, vb, lum = v.r, v.g, v.b, v.lum
  for i = 0, N - 1 do lum[i] = 0.3 * vr[i] + 0.59 * vg[i] + 0.11 * vb[i] end
  return v
end

local function at(x, y)
  x = min(max(floor(x + 0.5), 0), W - 1)
  y = min(max(floor(y + 0.5), 0), H - 1)
  return y * W + x
end

-- Brightness gradient of a view at (x, y) (Sobel).
local function gradient(v, x, y)
  local lum = v.lum
  local xi = min(max(floor(x + 0.5), 1), W - 2)
  local yi = min(max(floor(y + 0.5), 1), H - 2)
  local i = yi * W + xi
  local gx = (lum[i - W + 1] + 2 * lum[i + 1] + lum[i + W + 1]) - (lum[i - W - 1] + 2 * lum[i - 1] + lum[i + W - 1])
  local gy = (lum[i + W - 1] + 2 * lum[i + W] + lum[i + W + 1]) - (lum[i - W - 1] + 2 * lum[i - W] + lum[i - W + 1])
  return gx, gy
end

local function distance(v, i, r, g, b)
  local dr, dg, db = v.r[i] - r, v.g[i] - g, v.b[i] - b
  return sqrt(dr * dr + dg * dg + db * db)
end

-- ---- Strokes ------------------------------------------------------------------

-- Livelier colour: saturation pushed away from grey, plus a little jitter.
local function paintColour(r, g, b)
  local grey = (r + g + b) / 3
  local s = 1 + 0.15 * liveliness
  local j = 0.05 * liveliness
  r = grey + (r - grey) * s + (random() - 0.5) * j
  g = grey + (g - grey) * s + (random() - 0.5) * j
  b = grey + (b - grey) * s + (random() - 0.5) * j
  return min(max(r, 0), 1), min(max(g, 0), 1), min(max(b, 0), 1)
end

-- One curved stroke of brush radius rad from (x, y) in the view's colour.
-- Returns the list of points, or nil for a stroke that would be a dot.
local function traceStroke(v, x, y, rad, maxSteps, colourLimit)
  local i = at(x, y)
  local r, g, b = v.r[i], v.g[i], v.b[i]
  local pts = { { x, y } }
  local dx, dy = 0, 0
  local step = rad * 0.9
  for s = 1, maxSteps do
    local gx, gy = gradient(v, x, y)
    local mag = sqrt(gx * gx + gy * gy)
    local nx, ny
    if mag < 1e-3 then
      if s == 1 then
        local a = random() * 2 * math.pi
        nx, ny = math.cos(a), math.sin(a)
      else
        nx, ny = dx, dy
      end
    else
      -- Along the edge: perpendicular to the gradient, keeping the heading.
      nx, ny = -gy / mag, gx / mag
      if nx * dx + ny * dy < 0 then nx, ny = -nx, -ny end
      if s > 1 then
        -- Bend gradually.
        nx, ny = 0.6 * nx + 0.4 * dx, 0.6 * ny + 0.4 * dy
        local l = sqrt(nx * nx + ny * ny)
        if l < 1e-6 then break end
        nx, ny = nx / l, ny / l
      end
    end
    dx, dy = nx, ny
    x, y = x + step * dx, y + step * dy
    if x < -rad or y < -rad or x > W + rad or y > H + rad then break end
    if s > 2 and distance(v, at(x, y), r, g, b) > colourLimit then break end
    pts[#pts + 1] = { x, y }
  end
  if #pts < 2 then return nil end
  return pts, r, g, b
end

local function emitStroke(pts, r, g, b)
  paint_brush_color(paintColour(r, g, b))
  local n = #pts
  paint_stroke_start(floor(pts[1][1] + 0.5), floor(pts[1][2] + 0.5))
  for k = 1, n do
    -- Pressure swells from the start and tapers at the end, as a brush does.
    local t = (k - 1) / max(n - 1, 1)
    local p = 0.55 + 0.45 * math.sin(math.pi * min(1, 0.25 + 0.9 * t))
    paint_stroke_pos(floor(pts[k][1] * 10 + 0.5) / 10, floor(pts[k][2] * 10 + 0.5) / 10, floor(p * 100) / 100)
  end
  paint_stroke_stop()
end

local function shuffle(list)
  for k = #list, 2, -1 do
    local j = random(k)
    list[k], list[j] = list[j], list[k]
  end
end

-- ---- Layers, coarse to fine -----------------------------------------------------

local big = max(W, H)
-- Brush radii: about a twelfth of the picture, halved at each layer down to
-- two pixels.
local radii = {}
local rad = max(floor(big / 12), 4)
while rad >= 2 do
  radii[#radii + 1] = rad
  rad = floor(rad / 2)
end

-- Presets of the host's brush table: 3 grainy chalk, 1 hard round.
local function brushFor(level, count, rad)
  if level == 1 then return 3, 90 end       -- textured underpainting
  if level < count then return 3, 85 end     -- textured body strokes
  return 1, 90                               -- crisp details
end

paint_open(variantVal ~= 0 and variantVal or 1554)
paint_mask_clear()

local previous = nil
for level, rad in ipairs(radii) do
  local v = view(max(floor(rad / 2), 1))
  local preset, opacity = brushFor(level, #radii, rad)
  paint_select_brush(preset, 0, opacity)
  paint_brush_size(max(floor(2 * rad), 3))
  paint_brush_density(preset == 3 and 85 or 100)

  local strokes = {}
  local grid = max(floor(rad * 0.8), 1)
  -- Finer layers paint where the picture differs from the coarser view.
  local threshold = (0.02 + 0.04 * (1 - detail)) * (level == #radii and 1.2 or 1)
  for gy = 0, H - 1, grid do
    for gx = 0, W - 1, grid do
      local bx, by, best = nil, nil, -1
      local total, count = 0, 0
      for yy = gy, min(gy + grid - 1, H - 1), max(floor(grid / 3), 1) do
        for xx = gx, min(gx + grid - 1, W - 1), max(floor(grid / 3), 1) do
          local i = yy * W + xx
          local e
          if previous then
            e = distance(previous, i, v.r[i], v.g[i], v.b[i])
          else
            e = 1
          end
          total, count = total + e, count + 1
          if e > best then best, bx, by = e, xx, yy end
        end
      end
      if previous == nil or total / count > threshold then
        -- Jitter the start inside the cell so that strokes do not line up.
        local sx = (previous and bx or gx + random() * grid)
        local sy = (previous and by or gy + random() * grid)
        strokes[#strokes + 1] = { sx, sy }
      end
    end
  end
  shuffle(strokes)
  local maxSteps = floor(3 + 8 * lengthScale)
  local colourLimit = 0.08 + 0.1 * (1 - detail)
  for _, s in ipairs(strokes) do
    local pts, r, g, b = traceStroke(v, s[1], s[2], rad, maxSteps, colourLimit)
    if pts then emitStroke(pts, r, g, b) end
  end
  previous = v
end

paint_close()
