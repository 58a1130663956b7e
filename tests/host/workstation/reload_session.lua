-- Run by ardour7-lua in a new process: loads the snapshot ORVEK_SNAPSHOT of
-- the session, prints the instrument's parameters and the track's MIDI
-- regions and saves the session again as snapshot ORVEK_SAVE_AS.
local plugin_session = dofile((debug.getinfo(1, "S").source:match("^@(.*/)") or "./") .. "plugin_session.lua")
local fail = plugin_session.fail
local session_dir = assert(os.getenv("ORVEK_SESSION_DIR"))
local snapshot = assert(os.getenv("ORVEK_SNAPSHOT"))
local save_as = assert(os.getenv("ORVEK_SAVE_AS"))

plugin_session.start_engine(48000)
if not load_session(session_dir, snapshot) then fail("the session did not load") end

local track = Session:route_by_name("Synth")
if track:isnil() then fail("no track") end
local instrument = track:nth_plugin(0)
if instrument:isnil() or instrument:display_name() ~= plugin_session.name then fail("the instrument is missing") end
if instrument:to_insert():type() ~= plugin_session.type then fail("the instrument is of another type") end
plugin_session.print_parameters(instrument)
plugin_session.print_regions(track:to_track())

if Session:save_state(save_as) ~= 0 then fail("the session was not saved") end
-- Ardour's objects go before their session does.
track, instrument = nil, nil
collectgarbage()
close_session()
print("saved")
