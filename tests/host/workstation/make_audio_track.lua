-- Run by ardour7-lua: makes a session with a stereo audio track "Dry" that
-- holds one region of silence over frames [0, ORVEK_LENGTH), prints the
-- region's source files, one line "source PATH" per channel, for the test
-- to write its sound into, and saves the session.
-- ORVEK_SESSION_DIR and ORVEK_SESSION_NAME say where.
local plugin_session = dofile((debug.getinfo(1, "S").source:match("^@(.*/)") or "./") .. "plugin_session.lua")
local fail = plugin_session.fail
local session_dir = assert(os.getenv("ORVEK_SESSION_DIR"))
local session_name = assert(os.getenv("ORVEK_SESSION_NAME"))
local length = tonumber(assert(os.getenv("ORVEK_LENGTH")))
local rate = 48000

plugin_session.start_engine(rate)
if not create_session(session_dir, session_name, rate) then fail("no session") end

local tracks = Session:new_audio_track(2, 2, nil, 1, "Dry", ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, true, false)
if tracks:size() ~= 1 then fail("no audio track") end
local track = tracks:front()
local region = plugin_session.empty_region(track, length, "dry"):to_audioregion()
if region:isnil() or region:n_channels() ~= 2 then fail("no stereo region") end
for channel = 0, region:n_channels() - 1 do print("source " .. region:source(channel):to_filesource():path()) end
track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)

if Session:save_state("") ~= 0 then fail("the session was not saved") end
-- Ardour's objects go before their session does.
tracks, track, region = nil, nil, nil
collectgarbage()
close_session()
print("saved")
