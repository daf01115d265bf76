-- Builds or edits an Ardour session holding the instrument, as a user would in the DAW.
-- run_session.py puts a table CFG in front of this script:
--   phase        "build": a new session with the instrument on a MIDI track, its notes and tempo
--                "edit": the saved session opened again, a parameter set on the instrument
--   dir, name    session folder and name
--   plugin_type  "VST3" or "LXVST"
--   bpm, beats   session tempo and the length of the MIDI region in beats
--   notes        { { beat, note, velocity }, ... } in the region, which starts at zero
--   direct       true: the instrument's output 02 feeds a bus of its own ("Direct", at -6 dB)
--   param        { index = n, name = "...", value = v }: the host parameter the edit sets

local function fail (message)
	print ("SESSION-ERROR: " .. message)
	close_session ()
	quit ()
end

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (512)
if AudioEngine:start (false) ~= 0 then
	print ("SESSION-ERROR: the dummy backend did not start")
	quit ()
end

local function instrument_of (track)
	local proc = track:the_instrument ()
	if proc:isnil () then fail ("the track has no instrument") end
	return proc
end

local function connect (from_io, from_index, to_io, to_index)
	local port = from_io:audio (from_index)
	local other = to_io:audio (to_index)
	if port:isnil () or other:isnil () then fail ("no port to connect") end
	port:connect (other:name ())
end

if CFG.phase == "build" then
	if not create_session (CFG.dir, CFG.name, 48000) then fail ("no session created") end

	local tm = Temporal.TempoMap.fetch_writable ()
	tm:set_tempo (Temporal.Tempo (CFG.bpm, CFG.bpm, 4), Temporal.timepos_t (0))
	Temporal.TempoMap.update (tm)

	local info = ARDOUR.LuaAPI.new_plugin_info ("Rimbalto2", ARDOUR.PluginType[CFG.plugin_type])
	if info:isnil () then fail ("the plug-in is not in Ardour's plug-in list") end

	-- As Ardour makes an instrument track: strict I/O, the instrument's main pair on the track's
	-- two outputs. The direct-output case takes all 32 outputs instead; Ardour puts a VBAP
	-- panner on such a track, spreading each output over neighbouring ones, so it is bypassed
	-- there, as a user of a multi-output instrument does.
	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), not CFG.direct, info, nil, nil, 1, "Drums",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	if tracks:size () ~= 1 then fail ("no MIDI track") end
	local track = tracks:front ()
	if CFG.direct then
		track:panner_shell ():set_bypassed (true)
	end
	instrument_of (track)
	print ("track outputs", track:n_outputs ():n_audio ())

	-- Outputs 01 (the instrument's main pair) to the master, nothing else.
	local master = Session:master_out ()
	track:output ():disconnect_all (nil)
	connect (track:output (), 0, master:input (), 0)
	connect (track:output (), 1, master:input (), 1)

	if CFG.direct then
		local buses = Session:new_audio_route (2, 2, nil, 1, "Direct", ARDOUR.PresentationInfo.Flag.AudioBus,
			ARDOUR.PresentationInfo.max_order)
		if buses:size () ~= 1 then fail ("no bus") end
		local bus = buses:front ()
		bus:input ():disconnect_all (nil)
		if track:output ():n_ports ():n_audio () < 4 then fail ("the track has no output 02") end
		connect (track:output (), 2, bus:input (), 0)
		connect (track:output (), 3, bus:input (), 1)
		bus:output ():disconnect_all (nil)
		connect (bus:output (), 0, master:input (), 0)
		connect (bus:output (), 1, master:input (), 1)
		bus:gain_control ():set_value (0.5, PBD.GroupControlDisposition.NoGroup)
	end

	-- One MIDI region from zero, its notes in beats.
	local samples_per_beat = 48000 * 60 / CFG.bpm
	local region = track:bounce_range (0, math.floor (CFG.beats * samples_per_beat), ARDOUR.InterThreadInfo (),
		ARDOUR.LuaAPI.nil_proc (), false, "notes", false)
	if region:isnil () then fail ("no MIDI region") end
	track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0)
	local model = region:to_midiregion ():midi_source (0):model ()
	local command = model:new_note_diff_command ("notes")
	for _, n in ipairs (CFG.notes) do
		local whole = math.floor (n[1])
		local ticks = math.floor ((n[1] - whole) * Temporal.ticks_per_beat + 0.5)
		command:add (ARDOUR.LuaAPI.new_noteptr (0, Temporal.Beats (whole, ticks), Temporal.Beats (0, Temporal.ticks_per_beat / 4), n[2], n[3]))
	end
	model:apply_command (Session, command)
	print ("notes in the region", ARDOUR.LuaAPI.note_list (model):size ())

	-- The export renders the session range. Lua cannot make one: this marks a range named
	-- "session-range" over the region, which run_session.py turns into the session range.
	local range = Session:locations ():add_range (Temporal.timepos_t (0),
		Temporal.timepos_t (math.floor (CFG.beats * samples_per_beat)))
	range:set_name ("session-range")

	Session:save_state ("", false, false, false, false, false)
	print ("SESSION-OK built")
elseif CFG.phase == "edit" then
	if not load_session (CFG.dir, CFG.name) then fail ("the session did not load") end
	local track = Session:route_by_name ("Drums")
	if track:isnil () then fail ("no track Drums") end
	local proc = instrument_of (track)
	if CFG.param then
		local plugin = proc:to_insert ():plugin (0)
		local label = plugin:parameter_label (CFG.param.index)
		if label ~= CFG.param.name then fail ("parameter " .. CFG.param.index .. " is " .. tostring (label)) end
		if not ARDOUR.LuaAPI.set_processor_param (proc, CFG.param.index, CFG.param.value) then
			fail ("the parameter was not set")
		end
		print ("set", label, ARDOUR.LuaAPI.get_processor_param (proc, CFG.param.index))
	end
	Session:save_state ("", false, false, false, false, false)
	print ("SESSION-OK edited")
end

close_session ()
