-- Run by ardour7-lua in a new process: loads the snapshot ORVEK_SNAPSHOT of
-- the session, prints the instrument's parameters and saves the session
-- again as snapshot ORVEK_SAVE_AS.
local session_dir = assert(os.getenv("ORVEK_SESSION_DIR"))
local snapshot = assert(os.getenv("ORVEK_SNAPSHOT"))
local save_as = assert(os.getenv("ORVEK_SAVE_AS"))

local function fail(message)
  print("FAILED " .. message)
  os.exit(1)
end

if not AudioEngine:set_backend("None (Dummy)", "", "") then fail("no dummy backend") end
AudioEngine:set_sample_rate(48000)
if AudioEngine:start(false) ~= 0 then fail("the engine did not start") end
if not load_session(session_dir, snapshot) then fail("the session did not load") end

local track = Session:route_by_name("Synth")
if track:isnil() then fail("no track") end
local instrument = track:nth_plugin(0)
if instrument:isnil() or instrument:display_name() ~= "Morvandel_42qx" then fail("the instrument is missing") end
local plugin = instrument:to_insert():plugin(0)
for i = 0, plugin:parameter_count() - 1 do
  print(string.format("param %d %.9g", i, ARDOUR.LuaAPI.get_processor_param(instrument, i, true)))
end

if Session:save_state(save_as) ~= 0 then fail("the session was not saved") end
close_session()
print("saved")
