-- Loaded by the session scripts: the plug-in they work with, named by
-- ORVEK_PLUGIN_NAME and ORVEK_PLUGIN_TYPE (an ARDOUR.PluginType: LXVST,
-- LV2), the dummy engine, and the instrument's parameters and the track's
-- MIDI regions as printed lines.
local M = {}

function M.fail(message)
  print("FAILED " .. message)
  os.exit(1)
end

M.name = assert(os.getenv("ORVEK_PLUGIN_NAME"))
M.type = ARDOUR.PluginType[assert(os.getenv("ORVEK_PLUGIN_TYPE"))]
if not M.type then M.fail("no plug-in type " .. os.getenv("ORVEK_PLUGIN_TYPE")) end

function M.start_engine(rate)
  if not AudioEngine:set_backend("None (Dummy)", "", "") then M.fail("no dummy backend") end
  AudioEngine:set_sample_rate(rate)
  if AudioEngine:start(false) ~= 0 then M.fail("the engine did not start") end
end

-- "param INDEX VALUE" a parameter, as get_processor_param reads it. For LV2,
-- parameter_count counts every port; get_processor_param sets its third
-- argument, ok, only for the control ports.
function M.print_parameters(instrument)
  local plugin = instrument:to_insert():plugin(0)
  for i = 0, plugin:parameter_count() - 1 do
    local value, arguments = ARDOUR.LuaAPI.get_processor_param(instrument, i, true)
    if arguments[3] then print(string.format("param %d %.9g", i, value)) end
  end
end

-- "region notes COUNT" for each MIDI region on the track.
function M.print_regions(track)
  for region in track:playlist():region_list():iter() do
    local midi = region:to_midiregion()
    if not midi:isnil() then print(string.format("region notes %d", ARDOUR.LuaAPI.note_list(midi:model()):size())) end
  end
end

return M
