-- Run by ardour7-lua in a new process: loads the session that
-- make_audio_track.lua made, puts the plug-in on its track "Dry", sets
-- ORVEK_SETTINGS, prints the plug-in's parameters, renders the track
-- through it over frames [0, ORVEK_LENGTH) and prints the render's files,
-- one line "rendered PATH" per channel.
-- The render is a bounce with processing, not an export of the master bus:
-- Ardour 7.3's export sometimes corrupts its heap, whatever the plug-in (one
-- run in five to ten).
-- ORVEK_SESSION_DIR and ORVEK_SESSION_NAME say where.
local plugin_session = dofile((debug.getinfo(1, "S").source:match("^@(.*/)") or "./") .. "plugin_session.lua")
local fail = plugin_session.fail
local session_dir = assert(os.getenv("ORVEK_SESSION_DIR"))
local session_name = assert(os.getenv("ORVEK_SESSION_NAME"))
local settings = assert(os.getenv("ORVEK_SETTINGS"))
local length = tonumber(assert(os.getenv("ORVEK_LENGTH")))

plugin_session.start_engine(48000)
if not load_session(session_dir, session_name) then fail("the session did not load") end

local info = plugin_session.find_plugin()
local track = Session:route_by_name("Dry"):to_track()
if track:isnil() then fail("no track") end
local effect = ARDOUR.LuaAPI.new_plugin(Session, info.unique_id, info.type, "")
if effect:isnil() then fail("no instance of " .. info.name) end
if track:add_processor_by_index(effect, 0, nil, true) ~= 0 then fail("the track does not take the effect") end

plugin_session.set_parameters(effect, settings)
ARDOUR.LuaAPI.wait_for_process_callback(4, 2000)
plugin_session.print_parameters(effect)

local render = track:bounce_range(0, length, ARDOUR.InterThreadInfo(), effect, true, "wet", false)
if render:isnil() or render:to_audioregion():isnil() then fail("no render") end
render = render:to_audioregion()
for channel = 0, render:n_channels() - 1 do print("rendered " .. render:source(channel):to_filesource():path()) end

if Session:save_state("") ~= 0 then fail("the session was not saved") end
-- Ardour's objects go before their session does.
info, track, effect, render = nil, nil, nil, nil
collectgarbage()
close_session()
print("saved")
