-- Colour adjustment: saturation, warmth, contrast and brightness.
--
--   tessary filter examples/photos/coffee.png out/adjusted.png --script examples/lua/colour_adjust.lua \
--       --slider 1=700 --slider 2=600
--
-- Sliders (0..1000; the script sees 0..1, 0.5 leaves a setting as it is):
--   1  saturation (0 grey, 1 twice as vivid)
--   2  warmth (below 0.5 cooler, above warmer)
--   3  contrast
--   4  brightness
-- With every slider at 0 the filter applies a mild "vivid" preset.

local s1, s2, s3, s4 = sliderVal1, sliderVal2, sliderVal3, sliderVal4
if s1 == 0 and s2 == 0 and s3 == 0 and s4 == 0 then
  s1, s2, s3, s4 = 0.7, 0.58, 0.6, 0.52
end
local saturation = 2 * s1
local warmth = (s2 - 0.5) * 0.2
local contrast = 0.5 + s3
local brightness = (s4 - 0.5) * 0.5

local function clamp(v)
  if v < 0 then return 0 elseif v > 1 then return 1 end
  return v
end

for y = 0, height - 1 do
  if y % 64 == 0 and is_escape() == 1 then break end
  for x = 0, width - 1 do
    local r, g, b = get_rgb(x, y)
    local grey = 0.3 * r + 0.59 * g + 0.11 * b
    r = grey + (r - grey) * saturation + warmth
    g = grey + (g - grey) * saturation
    b = grey + (b - grey) * saturation - warmth
    r = (r - 0.5) * contrast + 0.5 + brightness
    g = (g - 0.5) * contrast + 0.5 + brightness
    b = (b - 0.5) * contrast + 0.5 + brightness
    set_rgb(x, y, clamp(r), clamp(g), clamp(b))
  end
end
