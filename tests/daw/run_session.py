#!/usr/bin/env python3
"""One DAW session case: the built plug-in in Ardour 7, rendered headless.

In a fresh HOME: the built plug-ins copied to ~/.vst3 and ~/.vst, Ardour's scanners run on
them, the instrument's state made by daw_make_state, a session built by session.lua (a MIDI
track with the instrument, its notes and tempo), the state put into the session's plug-in
state, the session edited as a user would (a parameter set), rendered by ardour7-export, and
the rendered WAV checked by daw_check.py. Every tool runs with a time limit. Exits non-zero
on any failure and prints what went wrong.
"""
import argparse
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import daw_check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 48000
BPM = 120.0

# Notes of the "notes" case: (beat, pad number, velocity). Pad 3 is the one the session edits.
NOTES = [(0.0, 1, 100), (1.0, 2, 100), (1.5, 3, 100), (2.0, 1, 127), (3.0, 2, 127), (3.5, 3, 100),
         (4.0, 1, 100), (5.25, 2, 100), (6.0, 3, 127)]
# Steps of the sequencer pattern written by daw_make_state (16 steps to the bar) on pad 1.
PATTERN_STEPS = [0, 4, 6, 8, 12]


# What glibc prints when it finds a damaged heap chunk as it frees or allocates one.
HEAP_ABORT = re.compile(r"double free or corruption \([^)]*\)"
                        r"|\b(?:free|malloc|realloc|munmap_chunk|malloc_consolidate)\(\): [a-z .()]+"
                        r"|malloc assertion failure in \w+"
                        r"|corrupted [a-z .]+")


# Ardour 7.3 now and then renders a whole export without passing a MIDI track's region to
# its instrument (seen with the large kit's session, about one export in seven: every offline
# block reached the plug-in without a single event, whether the kit had loaded or not). A
# render that fails while the instrument got no MIDI event at all from a session with notes is
# exported again, up to this many exports; a wrong render of notes that reached the instrument
# fails at once.
EXPORT_ROUNDS = 4


class CaseFailure(Exception):
    pass


# Ardour 7.3 mixes with AVX-512 when the processor has it, and that mix (used as the export
# reads the master's ports through its latency delay lines) writes up to seven samples past
# the end of its destination whenever destination and source are not equally aligned to
# 64 bytes: a hardware watchpoint on the end of an export channel's 1024-sample buffer caught
# x86_avx512f_mix_buffers_no_gain, called from PortExportChannel::read, writing 4 samples
# past it, the damage glibc then aborts on as ExportGraphBuilder frees that buffer. Whether
# the two buffers are equally aligned depends on the heap's layout, hence a crash in some
# exports only, with or without a plug-in. Ardour takes its processor features from
# ARDOUR_FPU_FLAGS when that is set (its flag bits: 0x1 flush-to-zero, 0x2 denormals-are-zero,
# 0x4 SSE, 0x8 SSE2, 0x10 AVX, 0x40 FMA, 0x80 AVX-512): the session tools run with the
# processor's features except AVX-512, so Ardour mixes with its AVX code, which bounds every
# step by the samples left. The sums are the same in both.
def ardour_fpu_flags():
    """The value of ARDOUR_FPU_FLAGS that leaves AVX-512 out, or None on a processor without it."""
    try:
        with open("/proc/cpuinfo") as f:
            flags = next((line.split(":", 1)[1].split() for line in f if line.startswith("flags")), [])
    except OSError:
        return None
    if "avx512f" not in flags or "sse2" not in flags:
        return None
    value = 0x1 | 0x2 | 0x4 | 0x8
    if "avx" in flags:
        value |= 0x10
    if "fma" in flags:
        value |= 0x40
    return value


def host_midi_events(report_dir):
    """The MIDI events Ardour passed the instrument in the export's offline blocks (the sum over
    its instances), or None when no instance wrote its count."""
    total = None
    for name in sorted(os.listdir(report_dir)) if os.path.isdir(report_dir) else []:
        with open(os.path.join(report_dir, name), errors="replace") as f:
            match = re.match(r"offline-midi-events (\d+)", f.read())
        if match:
            total = (total or 0) + int(match.group(1))
    return total


def thread_stacks(pid):
    """Every thread's stack of a hung tool, as gdb sees them (a note when gdb is not there)."""
    gdb = shutil.which("gdb")
    if gdb is None:
        return "(no gdb for the hung tool's stacks)\n"
    try:
        result = subprocess.run([gdb, "-p", str(pid), "-batch", "-ex", "thread apply all bt 30"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                                stdin=subprocess.DEVNULL, errors="replace")
    except subprocess.TimeoutExpired:
        return "(gdb did not read the hung tool's stacks in time)\n"
    lines = [line for line in result.stdout.splitlines() if line.startswith(("#", "Thread "))]
    return "Stacks of the hung tool:\n" + "\n".join(lines) + "\n"


# Ardour 7.3's session tool now and then dies by SIGSEGV as it makes the direct-output track:
# adding the instrument in Session::new_midi_track grows the track's output from 2 to 32 ports
# (IO::ensure_ports, on the tool's main thread) while the session's auto-connect thread, woken
# by the backend's latency callback for the ports just registered, runs
# Session::update_latency_compensation over the same output's ports. The crashing thread is
# that one, all in libardour: Port::connected or IO::connected_latency, from
# Route::update_signal_latency, Session::update_latency_compensation,
# Session::auto_connect_thread_run; no thread is in the plug-in, and the instrument built from
# older trees crashes there the same way (a few builds in a hundred when idle, more under
# load). The session build therefore runs with core dumps in a folder of its own: a build that
# dies by SIGSEGV whose core has the crashing thread's innermost frame in Ardour's code and no
# frame of that thread in the plug-in is built again; a crash with a frame in the plug-in, or
# one no core places, fails the case.
CORE_STACK = """python
frame = gdb.selected_thread() and gdb.newest_frame()
while frame is not None:
    print("FRAME|%s|%s" % (gdb.solib_name(frame.pc()) or gdb.current_progspace().filename or "", frame.name() or "??"))
    frame = frame.older()
end
"""


def allow_core_dumps():
    """Run in the child before it starts: lets it leave a core when it crashes."""
    import resource
    hard = resource.getrlimit(resource.RLIMIT_CORE)[1]
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


def crash_place(core_dir, plugin_binaries, ardour_dir):
    """(whose, stack) of a tool that crashed, read from its core in core_dir by gdb: whose is
    "ardour" when the crashing thread's innermost frame is in Ardour's own code and none of its
    frames in the plug-in, "plug-in" when one of them is, None when no core or no gdb tells."""
    cores = [os.path.join(core_dir, name) for name in os.listdir(core_dir) if name.startswith("core")]
    gdb = shutil.which("gdb")
    if not cores:
        return None, "(the tool left no core dump to tell where it crashed)"
    if gdb is None:
        for name in cores:
            os.remove(name)
        return None, "(no gdb to read the core dump)"
    core = cores[0]
    try:
        # The core names the program that crashed; gdb needs it to find the libraries.
        header = subprocess.run([gdb, "-batch", "-nx", "-c", core], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=120, stdin=subprocess.DEVNULL,
                                errors="replace").stdout
        program = re.search(r"Core was generated by `(\S+)", header)
        script = os.path.join(core_dir, "stack.gdb")
        with open(script, "w") as f:
            f.write(CORE_STACK)
        result = subprocess.run([gdb, "-batch", "-nx", "-x", script] + ([program.group(1)] if program else [])
                                + ["-c", core], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                                stdin=subprocess.DEVNULL, errors="replace")
    except subprocess.TimeoutExpired:
        return None, "(gdb did not read the core in time)"
    finally:
        for name in cores:
            os.remove(name)
    frames = [line.split("|")[1:] for line in result.stdout.splitlines() if line.startswith("FRAME|")]
    stack = "\n".join("#%d %s in %s" % (i, name, library) for i, (library, name) in enumerate(frames))
    if not frames:
        return None, "(gdb read no stack from the core)"
    plugin_names = {os.path.basename(path) for path in plugin_binaries}
    if any(os.path.basename(library) in plugin_names for library, _ in frames):
        return "plug-in", stack
    ardour = os.path.realpath(ardour_dir) + os.sep
    if os.path.realpath(frames[0][0]).startswith(ardour):
        return "ardour", stack
    return None, stack


def run(command, env, timeout, log_name, work, host_tool=False, before_each=None, ardour_crash=None):
    """Runs one tool with a time limit; its output goes to a log file, printed on failure.

    Ardour 7.3's export tool damages its own heap with its AVX-512 mixing, with or without a
    plug-in in the session (see ardour_fpu_flags), and glibc aborts it when it next allocates
    or frees a damaged chunk (mostly as it frees its export channels). The tools run without
    that mixing; should such damage still show, a host tool (Ardour's Lua session tool or its
    exporter) that ends by exactly that abort (SIGABRT with glibc's heap-corruption message) is
    run again, up to four times, each with a warning. With ardour_crash (the plug-in binaries
    and Ardour's folder), a SIGSEGV the tool's core places in Ardour's own code is run again
    the same way (see CORE_STACK). Any other crash, a hang or a fifth such crash fails the
    case."""
    attempts = 5 if host_tool else 1
    for attempt in range(1, attempts + 1):
        if before_each is not None:
            before_each()
        log_path = os.path.join(work, "%s-%d.log" % (log_name, attempt))
        core_dir = None
        if ardour_crash is not None:
            core_dir = os.path.join(work, "%s-%d-core" % (log_name, attempt))
            os.makedirs(core_dir)
        started = time.monotonic()
        with open(log_path, "w") as log:
            process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, cwd=core_dir,
                                       preexec_fn=allow_core_dumps if core_dir else None)
            try:
                code = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                code = "timeout after %d s" % timeout
                log.flush()
                log.write("\n" + thread_stacks(process.pid))
                log.flush()
                process.kill()
                process.wait()
        with open(log_path, errors="replace") as log:
            text = log.read()
        print("%s: %.1f s" % (log_name, time.monotonic() - started))
        if code == 0:
            return text
        # A hang's log ends with every thread's stack: that part is printed whole.
        print(text[-40000:] if isinstance(code, str) else text[-6000:])
        if host_tool and code == -signal.SIGABRT and HEAP_ABORT.search(text) and attempt < attempts:
            print("WARNING: %s aborted on Ardour's damaged heap (%s); running it again"
                  % (log_name, HEAP_ABORT.search(text).group(0)))
            continue
        if core_dir is not None and code == -signal.SIGSEGV:
            whose, stack = crash_place(core_dir, *ardour_crash)
            print("Stack of the crashing thread:\n" + stack)
            if whose == "ardour" and attempt < attempts:
                print("WARNING: %s crashed in Ardour's own code (%s); running it again" % (log_name, stack.split("\n")[0]))
                continue
        raise CaseFailure("%s failed (%s)" % (log_name, code))
    raise CaseFailure("%s failed" % log_name)


def install_plugins(home, vst3_binary, vst2_binary):
    """Copies the plug-ins where Ardour looks, dated a few whole seconds back: Ardour trusts a
    scan cache only when the cache file is not older than the module, and it stores the cache's
    time in whole seconds."""
    bundle = os.path.dirname(os.path.dirname(os.path.dirname(vst3_binary)))
    vst3_dir = os.path.join(home, ".vst3")
    vst2_dir = os.path.join(home, ".vst")
    os.makedirs(vst3_dir)
    os.makedirs(vst2_dir)
    shutil.copytree(bundle, os.path.join(vst3_dir, "Rimbalto2.vst3"), symlinks=True)
    shutil.copy(vst2_binary, os.path.join(vst2_dir, "Rimbalto2.so"))
    stamp = int(time.time()) - 10
    for top in (vst3_dir, vst2_dir):
        for folder, dirs, files in os.walk(top):
            for name in dirs + files:
                os.utime(os.path.join(folder, name), (stamp, stamp), follow_symlinks=False)
    # Ardour's default Linux VST path has no ~/.vst: name it, as a user does in the preferences.
    # Outputs are connected by session.lua alone: Ardour's own auto-connect runs on a thread of
    # its own after a track is made and would wire the instrument's further outputs to the
    # master as well.
    config_dir = os.path.join(home, ".config", "ardour7")
    os.makedirs(config_dir)
    with open(os.path.join(config_dir, "config"), "w") as config:
        config.write('<?xml version="1.0" encoding="UTF-8"?>\n<Ardour>\n  <Config>\n'
                     '    <Option name="plugin-path-lxvst" value="%s"/>\n'
                     '    <Option name="use-lxvst" value="1"/>\n'
                     '    <Option name="output-auto-connect" value=""/>\n  </Config>\n</Ardour>\n' % vst2_dir)
    return os.path.join(vst3_dir, "Rimbalto2.vst3"), os.path.join(vst2_dir, "Rimbalto2.so")


def vst3_chunk(component_state, class_id):
    """The state as Ardour stores a VST3 plug-in's: a preset stream ("VST3", version, class id,
    offset of the chunk list) whose component chunk "Comp" is the plug-in's own state."""
    header_size = 48
    list_offset = header_size + len(component_state)
    data = bytearray(b"VST3")
    data += (1).to_bytes(4, "little")
    data += class_id
    data += list_offset.to_bytes(8, "little")
    data += component_state
    data += b"List" + (1).to_bytes(4, "little")
    data += b"Comp" + header_size.to_bytes(8, "little") + len(component_state).to_bytes(8, "little")
    return bytes(data)


def splice_state(session_file, plugin_format, state):
    """Puts the instrument's state block into the session's plug-in state, in the form Ardour
    wrote for the plug-in's own state."""
    with open(session_file, encoding="utf-8") as f:
        text = f.read()
    processor_type = "vst3" if plugin_format == "vst3" else "lxvst"
    processor = re.search(r'<Processor [^>]*name="Rimbalto2"[^>]*type="%s".*?</Processor>' % processor_type,
                          text, re.S)
    if processor is None:
        raise CaseFailure("the session holds no %s processor Rimbalto2" % processor_type)
    chunks = list(re.finditer(r"<chunk[^>]*>([^<]*)</chunk>", processor.group(0)))
    if len(chunks) != 1:
        raise CaseFailure("the instrument's processor holds %d chunks, not one" % len(chunks))
    written = base64.b64decode(chunks[0].group(1))
    if plugin_format == "vst3":
        list_offset = int.from_bytes(written[40:48], "little") if len(written) >= 48 else -1
        if written[:4] != b"VST3" or written[list_offset:list_offset + 4] != b"List":
            raise CaseFailure("Ardour's VST3 chunk is not a preset stream: %r" % written[:8])
        block = vst3_chunk(state, written[8:40])
    else:
        block = state
    start = processor.start() + chunks[0].start(1)
    end = processor.start() + chunks[0].end(1)
    text = text[:start] + base64.b64encode(block).decode("ascii") + text[end:]

    # The range session.lua marked becomes the session range, the span the export renders.
    text, count = re.subn(r'(<Location [^>]*name=")session-range("[^>]*flags=")IsRangeMarker"',
                          r'\1session\2IsSessionRange"', text)
    if count != 1:
        raise CaseFailure("the session holds no range to render")
    with open(session_file, "w", encoding="utf-8") as f:
        f.write(text)


def lua_table(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return repr(value)
    if isinstance(value, str):
        return json.dumps(value)
    if isinstance(value, dict):
        return "{" + ", ".join("%s = %s" % (k, lua_table(v)) for k, v in value.items()) + "}"
    return "{" + ", ".join(lua_table(v) for v in value) + "}"


def run_lua(args, env, work, config, log_name):
    script = os.path.join(work, log_name + ".lua")
    with open(os.path.join(HERE, "session.lua")) as f:
        body = f.read()
    with open(script, "w") as f:
        f.write("CFG = " + lua_table(config) + "\n" + body)
    def fresh_session():
        # A session build that died is started again from nothing.
        if config["phase"] == "build":
            shutil.rmtree(config["dir"], ignore_errors=True)

    # Only the build makes the tracks whose ports Ardour's auto-connect thread races (see CORE_STACK).
    ardour_crash = ((args.vst3, args.vst2), args.ardour_dir) if config["phase"] == "build" else None
    text = run([args.lua, script], env, 60, log_name, work, host_tool=True, before_each=fresh_session,
               ardour_crash=ardour_crash)
    if "SESSION-ERROR" in text or "SESSION-OK" not in text:
        print(text[-6000:])
        raise CaseFailure("%s: the session script did not finish" % log_name)


def expected_hits(case, expected, gain_of_pad):
    """(sample position, pad, reference level per output channel, allowed lateness) of every
    hit in the render."""
    pads = expected["pads"]
    samples_per_beat = RATE * 60.0 / BPM
    hits = []
    if case == "seq":
        for bar in range(2):
            for step in PATTERN_STEPS:
                beat = bar * 4 + step / 4.0
                # The sequencer's first block after the host starts only takes the start in;
                # the step due in it plays at the start of the next block. The host starts the
                # transport on this step, so it may come up to one block (at most 1024 samples
                # in Ardour's export) late.
                late = 1024 if beat == 0 else 0
                hits.append((round(beat * samples_per_beat), 1, pads["1"]["127"], late))
    else:
        for beat, pad, velocity in NOTES:
            levels = [level * gain_of_pad.get(pad, 1.0) for level in pads[str(pad)][str(velocity)]]
            hits.append((round(beat * samples_per_beat), pad, levels, 0))
    return hits


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--format", choices=["vst3", "vst2"], required=True)
    parser.add_argument("--case", choices=["notes", "seq", "direct", "large"], required=True)
    for name in ("make-state", "vst3", "vst2", "ardour-dir", "lua", "export"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="rimbalto-daw-%s-%s-" % (args.format, args.case))
    home = os.path.join(work, "home")
    os.makedirs(home)
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               TMPDIR=work)
    # Without DISPLAY the plug-in's JUCE connects to display :0 whenever some X server answers
    # there: on a shared machine a server another user starts and stops there takes the
    # export with it ("X connection to :0.0 broken": two exports, one minute). The tools
    # then get a display name that names no server, and run without one, as they do when no
    # server is at :0.
    if not env.get("DISPLAY"):
        env["DISPLAY"] = ":-1"
    fpu_flags = ardour_fpu_flags()
    if fpu_flags is not None:
        env["ARDOUR_FPU_FLAGS"] = str(fpu_flags)
        print("Ardour runs without its AVX-512 mixing (ARDOUR_FPU_FLAGS=%d): it writes past its buffers" % fpu_flags)
    ok = False
    try:
        vst3_bundle, vst2_library = install_plugins(home, args.vst3, args.vst2)
        scan_env = dict(env)
        scan_env["LD_LIBRARY_PATH"] = args.ardour_dir + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else "")
        run([os.path.join(args.ardour_dir, "ardour-vst3-scanner"), "-f", vst3_bundle], scan_env, 60, "scan-vst3", work)
        run([os.path.join(args.ardour_dir, "ardour-vst-scanner"), "-f", vst2_library], scan_env, 60, "scan-vst2", work)

        state_dir = os.path.join(work, "state")
        run([args.make_state, args.case, state_dir], env, 120, "make-state", work)
        with open(os.path.join(state_dir, "state.bin"), "rb") as f:
            state = f.read()
        with open(os.path.join(state_dir, "expected.json")) as f:
            expected = json.load(f)

        sessions = os.path.join(work, "sessions")
        os.makedirs(sessions)
        name = "rimbalto"
        session_dir = os.path.join(sessions, name)
        config = {"phase": "build", "dir": session_dir, "name": name,
                  "plugin_type": "VST3" if args.format == "vst3" else "LXVST",
                  "bpm": BPM, "beats": 7.5, "direct": args.case == "direct", "notes": []}
        if args.case != "seq":
            config["notes"] = [[beat, expected["pads"][str(pad)]["note"], velocity] for beat, pad, velocity in NOTES]
        run_lua(args, env, work, config, "lua-build")
        splice_state(os.path.join(session_dir, name + ".ardour"), args.format, state)

        gain_of_pad = {}
        if args.case == "notes":
            parameter = expected["sessionParameter"]
            config.update(phase="edit", param={"index": parameter["index"], "name": parameter["name"],
                                               "value": parameter["normalized"]})
            run_lua(args, env, work, config, "lua-edit")
            gain_of_pad[3] = parameter["gain"]
        if args.case == "direct":
            gain_of_pad[2] = 0.5   # the "Direct" bus's fader

        wav = os.path.join(work, "export.wav")
        hits = expected_hits(args.case, expected, gain_of_pad)
        # The master is stereo: a pad on output 01 is heard on its channels 1 and 2, a pad on
        # output 02 only through the "Direct" bus.
        routing = {2: (2, 3)} if args.case == "direct" else {}
        # Each instance the export makes writes how many MIDI events Ardour passed it in the
        # offline render (the instrument does so when RIMBALTO_HOST_MIDI_REPORT names a folder).
        report_dir = os.path.join(work, "host-midi")
        export_env = dict(env, RIMBALTO_HOST_MIDI_REPORT=report_dir)
        def fresh_report():
            shutil.rmtree(report_dir, ignore_errors=True)
            os.makedirs(report_dir)

        for export_round in range(1, EXPORT_ROUNDS + 1):
            run([args.export, "-b", "float", "-s", str(RATE), "-o", wav, session_dir, name], export_env, 90,
                "export" if export_round == 1 else "export-round%d" % export_round, work, host_tool=True,
                before_each=fresh_report)
            problems = daw_check.check(wav, RATE, hits, routing)
            if not problems:
                break
            fed = host_midi_events(report_dir)
            print("the instrument got %s MIDI events from Ardour in this export" % fed)
            if config["notes"] and fed == 0 and export_round < EXPORT_ROUNDS:
                print("WARNING: Ardour passed the instrument none of the region's notes in this export; exporting again")
                continue
            raise CaseFailure("the render is wrong:\n  " + "\n  ".join(problems))
        print("OK: %s %s session rendered by Ardour with %d hits where they belong" % (args.format, args.case, len(hits)))
        ok = True
    except CaseFailure as failure:
        print("FAIL:", failure)
    finally:
        if ok and not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("work folder kept:", work)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
