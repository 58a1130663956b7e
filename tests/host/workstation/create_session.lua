-- Run by ardour7-lua: finds the module among Ardour's plug-ins, makes a
-- session with a MIDI track that plays it, sets parameters, sends
-- controller 1, exports the master bus and saves the session.
-- ORVEK_SESSION_DIR, ORVEK_SESSION_NAME and ORVEK_EXPORT_DIR say where.
local session_dir = assert(os.getenv("ORVEK_SESSION_DIR"))
local session_name = assert(os.getenv("ORVEK_SESSION_NAME"))
local export_dir = assert(os.getenv("ORVEK_EXPORT_DIR"))
local rate = 48000
local wav_preset = "75969a1c-3133-4694-864b-a1fa50e43348" -- "WAV @ session-rate", shipped with Ardour

local function fail(message)
  print("FAILED " .. message)
  os.exit(1)
end

if not AudioEngine:set_backend("None (Dummy)", "", "") then fail("no dummy backend") end
AudioEngine:set_sample_rate(rate)
if AudioEngine:start(false) ~= 0 then fail("the engine did not start") end
if not create_session(session_dir, session_name, rate) then fail("no session") end

-- list_plugins needs the running engine and a session.
local info = nil
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if p.name == "Morvandel_42qx" and p.type == ARDOUR.PluginType.LXVST then info = p end
end
if not info then fail("Ardour does not list Morvandel_42qx") end
print(string.format("plugin name=%s audio_in=%d audio_out=%d midi_in=%d id=%s", info.name,
  info.n_inputs:n_audio(), info.n_outputs:n_audio(), info.n_inputs:n_midi(), info.unique_id))

-- Not strict I/O: with it, Ardour 7 registers the track's outputs twice
-- and aborts on machines with one or two processors.
local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
  ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false, info, nil, nil, 1, "Synth",
  ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
if tracks:size() ~= 1 then fail("no MIDI track") end
local instrument = tracks:front():nth_plugin(0)
if instrument:isnil() then fail("the track has no instrument") end

-- Normalised values: gate on, freq 432 Hz, Gain 4, Torque 0.3, and the level
-- into the filters at 0, so that only controller 1 can make it sound.
local settings = { [13] = 1.0, [12] = 0.2, [2] = 0.5, [11] = 0.2, [0] = 0.0 }
for index, value in pairs(settings) do
  if not ARDOUR.LuaAPI.set_processor_param(instrument, index, value) then fail("parameter " .. index) end
end
-- Parameter changes reach the plug-in with the next cycle; controller 1 must
-- come after them, or their level would override it.
ARDOUR.LuaAPI.wait_for_process_callback(4, 2000)
local parser = ARDOUR.RawMidiParser()
for _, byte in ipairs({ 0xB0, 1, 127 }) do
  if parser:process_byte(byte) then
    if not instrument:to_insert():write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer()) then
      fail("controller 1 not sent")
    end
  end
end
ARDOUR.LuaAPI.wait_for_process_callback(4, 2000)

local plugin = instrument:to_insert():plugin(0)
for i = 0, plugin:parameter_count() - 1 do
  print(string.format("param %d %.9g", i, ARDOUR.LuaAPI.get_processor_param(instrument, i, true)))
end

local export = Session:simple_export()
export:set_name("export")
export:set_folder(export_dir)
export:set_range(0, 3 * rate)
if not export:set_preset(wav_preset) then fail("no WAV export preset") end
if not export:check_outputs() then fail("nothing to export") end
if not export:run_export() then fail("the export failed") end
print("exported " .. export_dir .. "/export.wav")

if Session:save_state("") ~= 0 then fail("the session was not saved") end
close_session()
print("saved")
