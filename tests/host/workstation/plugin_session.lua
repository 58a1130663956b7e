-- Loaded by the session scripts: the plug-in they work with, named by
-- ORVEK_PLUGIN_NAME and ORVEK_PLUGIN_TYPE (an ARDOUR.PluginType: LXVST,
-- LV2), the dummy engine, setting the plug-in's parameters, the export, and
-- the plug-in's parameters and the track's MIDI regions as printed lines.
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

-- The plug-in as Ardour lists it, printed as "plugin name=NAME audio_in=N
-- audio_out=N midi_in=N id=ID" and "category CATEGORY". list_plugins needs
-- the running engine and a session.
function M.find_plugin()
  local info = nil
  for p in ARDOUR.LuaAPI.list_plugins():iter() do
    if p.name == M.name and p.type == M.type then info = p end
  end
  if not info then M.fail("Ardour does not list " .. M.name) end
  print(string.format("plugin name=%s audio_in=%d audio_out=%d midi_in=%d id=%s", info.name,
    info.n_inputs:n_audio(), info.n_outputs:n_audio(), info.n_inputs:n_midi(), info.unique_id))
  print("category " .. info.category)
  return info
end

-- Sets settings, "INDEX=VALUE ..." as set_processor_param takes them:
-- normalised for a VST, in the control's own units for LV2. They reach the
-- plug-in with the next cycle.
function M.set_parameters(processor, settings)
  for index, value in settings:gmatch("(%d+)=([-+%d.eE]+)") do
    if not ARDOUR.LuaAPI.set_processor_param(processor, tonumber(index), tonumber(value)) then
      M.fail("parameter " .. index .. " = " .. value)
    end
  end
end

-- Loads the plug-in's preset labelled label, as Ardour's preset menu does,
-- printing "presets COUNT" (the presets Ardour lists for info, the plug-in
-- as find_plugin gives it) and "preset LABEL".
function M.load_preset(info, processor, label)
  local plugin = processor:to_insert():plugin(0)
  local count = 0
  for _ in info:get_presets(false):iter() do count = count + 1 end
  print(string.format("presets %d", count))
  local record = plugin:preset_by_label(label)
  if not record then M.fail("Ardour lists no preset " .. label) end
  if not plugin:load_preset(record) then M.fail("the preset " .. label .. " did not load") end
  ARDOUR.LuaAPI.wait_for_process_callback(4, 2000)
  print("preset " .. record.label)
end

-- Exports the master bus over frames [0, length) to EXPORT_DIR/export.wav.
function M.export(export_dir, length)
  local wav_preset = "75969a1c-3133-4694-864b-a1fa50e43348" -- "WAV @ session-rate", shipped with Ardour
  local export = Session:simple_export()
  export:set_name("export")
  export:set_folder(export_dir)
  export:set_range(0, length)
  if not export:set_preset(wav_preset) then M.fail("no WAV export preset") end
  if not export:check_outputs() then M.fail("nothing to export") end
  if not export:run_export() then M.fail("the export failed") end
  print("exported " .. export_dir .. "/export.wav")
end

-- A new region over frames [0, length) of the still empty track, bounced
-- without its processors: silence, or no notes. Ardour's Lua cannot make a
-- source otherwise.
function M.empty_region(track, length, name)
  local bounced = track:bounce_range(0, length, ARDOUR.InterThreadInfo(), ARDOUR.LuaAPI.nil_proc(), false, name, false)
  if bounced:isnil() then M.fail("no " .. name .. " region") end
  return bounced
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
