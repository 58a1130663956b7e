-- Run by ardour7-lua in a new process: loads the session that
-- make_audio_track.lua made, puts the plug-in on its track "Dry", sets
-- ORVEK_SETTINGS, prints the plug-in's parameters, exports the master bus
-- over frames [0, ORVEK_LENGTH) and saves the session.
-- ORVEK_SESSION_DIR, ORVEK_SESSION_NAME and ORVEK_EXPORT_DIR say where.
local plugin_session = dofile((debug.getinfo(1, "S").source:match("^@(.*/)") or "./") .. "plugin_session.lua")
local fail = plugin_session.fail
local session_dir = assert(os.getenv("ORVEK_SESSION_DIR"))
local session_name = assert(os.getenv("ORVEK_SESSION_NAME"))
local export_dir = assert(os.getenv("ORVEK_EXPORT_DIR"))
local settings = assert(os.getenv("ORVEK_SETTINGS"))
local length = tonumber(assert(os.getenv("ORVEK_LENGTH")))

plugin_session.start_engine(48000)
if not load_session(session_dir, session_name) then fail("the session did not load") end

local info = plugin_session.find_plugin()
local track = Session:route_by_name("Dry")
if track:isnil() then fail("no track") end
local effect = ARDOUR.LuaAPI.new_plugin(Session, info.unique_id, info.type, "")
if effect:isnil() then fail("no instance of " .. info.name) end
if track:add_processor_by_index(effect, 0, nil, true) ~= 0 then fail("the track does not take the effect") end

plugin_session.set_parameters(effect, settings)
ARDOUR.LuaAPI.wait_for_process_callback(4, 2000)
plugin_session.print_parameters(effect)

plugin_session.export(export_dir, length)

if Session:save_state("") ~= 0 then fail("the session was not saved") end
close_session()
print("saved")
