-- Run by ardour7-lua: finds the plug-in among Ardour's plug-ins, makes a
-- session with a MIDI track that plays it, sets parameters, puts notes in a
-- MIDI region on the track or sends controller 1 live, exports the master
-- bus and saves the session.
-- ORVEK_SESSION_DIR, ORVEK_SESSION_NAME and ORVEK_EXPORT_DIR say where;
-- ORVEK_SETTINGS is "INDEX=VALUE ..." as set_processor_param takes them:
-- normalised for a VST, in the control's own units for LV2. ORVEK_NOTES,
-- "KEY@START+LENGTH ..." in seconds, are the region's notes; ORVEK_CONTROLLER_1
-- is the value sent live; ORVEK_PRESET the label of a preset to load.
local plugin_session = dofile((debug.getinfo(1, "S").source:match("^@(.*/)") or "./") .. "plugin_session.lua")
local fail = plugin_session.fail
local session_dir = assert(os.getenv("ORVEK_SESSION_DIR"))
local session_name = assert(os.getenv("ORVEK_SESSION_NAME"))
local export_dir = assert(os.getenv("ORVEK_EXPORT_DIR"))
local settings = assert(os.getenv("ORVEK_SETTINGS"))
local notes = os.getenv("ORVEK_NOTES")
local controller_1 = os.getenv("ORVEK_CONTROLLER_1")
local rate = 48000
local length = 3 * rate -- of the region and the export

plugin_session.start_engine(rate)
if not create_session(session_dir, session_name, rate) then fail("no session") end

local info = plugin_session.find_plugin()

-- Not strict I/O: with it, Ardour 7 registers the track's outputs twice
-- and aborts on machines with one or two processors.
local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
  ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false, info, nil, nil, 1, "Synth",
  ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
if tracks:size() ~= 1 then fail("no MIDI track") end
local instrument = tracks:front():nth_plugin(0)
if instrument:isnil() then fail("the track has no instrument") end

-- The notes in a MIDI region over the exported range.
local function add_region(track, notes)
  local bounced = plugin_session.empty_region(track, length, "notes")
  if bounced:to_midiregion():isnil() then fail("no MIDI region") end
  local region = ARDOUR.RegionFactory.clone_region(bounced, false, true):to_midiregion()
  local model = region:model()
  local tempo_map = Temporal.TempoMap.read()
  local function beats(seconds) return tempo_map:quarters_at(Temporal.timepos_t(math.floor(seconds * rate + 0.5))) end
  local command = model:new_note_diff_command("notes")
  for key, start, duration in notes:gmatch("(%d+)@([%d.]+)%+([%d.]+)") do
    local on = beats(tonumber(start))
    command:add(ARDOUR.LuaAPI.new_noteptr(1, on, beats(tonumber(start) + tonumber(duration)) - on, tonumber(key), 100))
  end
  model:apply_command(Session, command)
  track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
end
if notes then
  add_region(tracks:front(), notes)
  plugin_session.print_regions(tracks:front())
end

plugin_session.set_parameters(instrument, settings)
-- ORVEK_PRESET: a preset of the plug-in's, loaded by its label from the
-- list Ardour shows in its preset menu.
local preset = os.getenv("ORVEK_PRESET")
if preset then plugin_session.load_preset(info, instrument, preset) end
-- Parameter changes reach the plug-in with the next cycle; controller 1 must
-- come after them, or their level would override it.
ARDOUR.LuaAPI.wait_for_process_callback(4, 2000)
if controller_1 then
  local parser = ARDOUR.RawMidiParser()
  for _, byte in ipairs({ 0xB0, 1, tonumber(controller_1) }) do
    if parser:process_byte(byte) then
      if not instrument:to_insert():write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer()) then
        fail("controller 1 not sent")
      end
    end
  end
  ARDOUR.LuaAPI.wait_for_process_callback(4, 2000)
end
plugin_session.print_parameters(instrument)

plugin_session.export(export_dir, length)

if Session:save_state("") ~= 0 then fail("the session was not saved") end
print("saved")
-- Ardour 7.3's export corrupts its heap, whatever the plug-in (its own
-- Reasonable Synth as well), one run in five to ten: glibc aborts, most often
-- when the closing session frees the export's channels. Ending here, the
-- session saved, never frees them; reload_session.lua closes the plug-in with
-- its session. The engine stops first, so that no process callback runs
-- into a plug-in while the process ends.
AudioEngine:stop(false)
os.exit(0)
