#!/usr/bin/env python3
"""Writes the seed corpora of the music module, settings file, notify channel and demo
file fuzz targets into fuzz/corpus/<target>/. Run it from anywhere; it replaces the
files it writes and leaves others alone. The Ogg seeds are copies of the sound reader's,
made by the test encoder."""
import math
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- WAV ----

def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b"")


def wav(channels, bits, rate, frames, extra=b""):
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    samples = bytearray()
    for i in range(frames):
        v = math.sin(i * 2 * math.pi / 40)
        for c in range(channels):
            if bits == 8:
                samples.append(int(128 + 100 * v * (1 if c == 0 else -1)) & 0xFF)
            else:
                samples += struct.pack("<h", int(12000 * v * (1 if c == 0 else -1)))
    body = b"WAVE" + chunk(b"fmt ", fmt) + extra + chunk(b"data", bytes(samples))
    return b"RIFF" + struct.pack("<I", len(body)) + body


WAVS = {
    "mono8.wav": wav(1, 8, 11025, 120),
    "stereo16.wav": wav(2, 16, 44100, 100),
    "list-odd-chunk.wav": wav(1, 16, 22050, 80, chunk(b"LIST", b"INFOISFT\x03\0\0\0ab\0")),
}


# ---- MP3: frames of silence (all side information zero), which decode as such ----

def mp3_frames(count, version_bits, rate_index, bitrate_index, mode, rate, bitrate, mpeg1):
    header = bytes([0xFF, 0xE0 | (version_bits << 3) | (1 << 1) | 1, (bitrate_index << 4) | (rate_index << 2),
                    (mode << 6)])
    size = (144 if mpeg1 else 72) * bitrate * 1000 // rate
    return (header + bytes(size - 4)) * count


def id3v2(text):
    frame_body = b"\0" + text
    frame = b"TIT2" + struct.pack(">I", len(frame_body)) + b"\0\0" + frame_body
    size = len(frame)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x03\0\0" + syncsafe + frame


MP3S = {
    # MPEG-1 layer III, 44100 Hz, 32 kbit/s, mono (mode 3) and joint stereo (mode 1).
    "mpeg1-mono.mp3": mp3_frames(6, 3, 0, 1, 3, 44100, 32, True),
    "mpeg1-stereo-id3.mp3": id3v2(b"seed") + mp3_frames(6, 3, 0, 1, 1, 44100, 32, True),
    # MPEG-2 layer III, 22050 Hz, 8 kbit/s, mono.
    "mpeg2-mono.mp3": mp3_frames(8, 2, 0, 1, 3, 22050, 8, False),
}


# ---- Tracker music ----

def sample_wave(length):
    return bytes((int(60 * math.sin(i * 2 * math.pi / 16)) & 0xFF) for i in range(length))


def mod_song():
    """Four channels ("M.K."), one sample looping, two patterns of notes, three orders."""
    out = bytearray(b"seed song".ljust(20, b"\0"))
    length = 32
    out += b"tone".ljust(22, b"\0") + struct.pack(">HBBHH", length // 2, 0, 64, 0, length // 2)
    for _ in range(30):
        out += bytes(22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    orders = [0, 1, 0]
    out += bytes([len(orders), 127]) + bytes(orders + [0] * (128 - len(orders))) + b"M.K."
    periods = [428, 381, 339, 320]
    for pattern in range(2):
        for row in range(64):
            for channel in range(4):
                if row % 8 == channel * 2:
                    period = periods[(row // 8 + pattern) % 4]
                    effect = 0xC30 if channel == 1 else (0xA01 if channel == 3 else 0)
                    out += bytes([0x00 | (period >> 8), period & 0xFF, 0x10 | (effect >> 8), effect & 0xFF])
                else:
                    out += bytes(4)
    out += sample_wave(length)
    return bytes(out)


def xm_song():
    """Two channels, one instrument with one looping 8-bit sample, two patterns."""
    out = bytearray(b"Extended Module: " + b"seed song".ljust(20, b"\0") + b"\x1a" + b"seed".ljust(20, b" "))
    orders = [0, 1, 0]
    header = struct.pack("<HHHHHHHH", len(orders), 0, 2, 2, 1, 1, 6, 125) + bytes(orders + [0] * (256 - len(orders)))
    out += struct.pack("<H", 0x0104) + struct.pack("<I", 4 + len(header)) + header
    for pattern in range(2):
        rows = 16
        packed = bytearray()
        for row in range(rows):
            for channel in range(2):
                if row % 4 == channel:
                    packed += bytes([49 + row // 4 + pattern * 2, 1, 0x10 + 48, 0x00, 0x00])
                else:
                    packed += b"\x80"
        out += struct.pack("<IBHH", 9, 0, rows, len(packed)) + packed
    length = 32
    instrument = bytearray(b"tone".ljust(22, b"\0") + b"\0" + struct.pack("<H", 1))
    instrument += struct.pack("<I", 40) + bytes(96)
    instrument += struct.pack("<HH", 0, 64) + struct.pack("<HH", 10, 32) + bytes(40)  # volume envelope
    instrument += bytes(48)  # panning envelope
    instrument += bytes([2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0]) + struct.pack("<H", 256) + bytes(22)
    out += struct.pack("<I", 4 + len(instrument)) + instrument
    out += struct.pack("<IIIBbBBbB", length, 0, length, 64, 0, 1, 128, 0, 0) + b"tone".ljust(22, b"\0")
    wave = sample_wave(length)
    previous = 0
    for byte in wave:
        out.append((byte - previous) & 0xFF)  # deltas
        previous = byte
    return bytes(out)


def s3m_song():
    """Two channels, one looping 8-bit sample, one pattern played twice."""
    orders = [0, 0, 0xFF]
    header = bytearray(b"seed song".ljust(28, b"\0") + bytes([0x1A, 16, 0, 0]))
    header += struct.pack("<HHHHHH", len(orders), 1, 1, 0, 0x1320, 2) + b"SCRM"
    header += bytes([64, 6, 125, 0x30, 0, 0]) + bytes(8) + struct.pack("<H", 0)
    header += bytes([0, 8] + [255] * 30)  # channels: left 1, right 1, others off
    layout = 0x60 + len(orders) + 2 + 2
    layout = (layout + 15) // 16 * 16
    instrument_at = layout
    pattern_at = instrument_at + 0x50
    length = 32
    pattern = bytearray()
    for row in range(64):
        if row % 4 == 0:
            pattern += bytes([0x20 | 0x40 | (row // 4 % 2), 0x40 + row // 16, 1, 48])
        pattern.append(0)
    pattern = struct.pack("<H", len(pattern) + 2) + pattern
    sample_at = pattern_at + len(pattern)
    sample_at = (sample_at + 15) // 16 * 16
    out = bytearray(header) + bytes(orders)
    out += struct.pack("<H", instrument_at // 16) + struct.pack("<H", pattern_at // 16)
    out += bytes(instrument_at - len(out))
    instrument = bytes([1]) + b"tone.smp".ljust(12, b"\0") + bytes([(sample_at >> 20) & 0xFF])
    instrument += struct.pack("<H", (sample_at >> 4) & 0xFFFF) + struct.pack("<III", length, 0, length)
    instrument += bytes([48, 0, 0, 1]) + struct.pack("<I", 8363) + bytes(12) + b"tone".ljust(28, b"\0") + b"SCRS"
    out += instrument
    out += bytes(pattern_at - len(out)) + pattern
    out += bytes(sample_at - len(out)) + bytes((b + 128) & 0xFF for b in sample_wave(length))
    return bytes(out)


SONGS = {"four-channels.mod": mod_song(), "two-channels.xm": xm_song(), "two-channels.s3m": s3m_song()}


# ---- Settings file ----

REGISTRY = {
    "game.txt": b"Lumo settings 1\n[HKEY_CURRENT_USER]\n[HKEY_CURRENT_USER\\Software]\n"
    b"[HKEY_CURRENT_USER\\Software\\Game]\n\"Volume\"=4:50000000\n\"Name\"=1:506C6179657200\n"
    b"\"Blob\"=3:00FF10\n\"Empty\"=3:\n",
    "escaped-crlf.txt": b"Lumo settings 1\r\n[HKEY_CURRENT_USER\\Sp%5Bace%5D %3D%25]\r\n"
    b"\"%22quoted%22=\"=1:4100\r\n\"caf%E9\"=4:01000000\r\n",
    "damaged-lines.txt": b"Lumo settings 1\n\"before any key\"=4:00000000\n[HKEY_CURRENT_USER\\A]\n"
    b"\"odd\"=3:ABC\n\"notype\"=:00\n\"badhex\"=3:GG\n\"bad%zz\"=4:00000000\n[unclosed\n\"ok\"=4:02000000\n"
    b"[HKEY_LOCAL_MACHINE\\B\\C]\n\"Value\"=7:41004200\n",
}


# ---- Notify datagrams ----

def datagram(w, l, name):
    return b"LUMO" + struct.pack("<QQ", w, l) + name


NOTIFY = {
    "registered.bin": datagram(0, 0, b"NotifyLumoFuzz"),
    "parameters.bin": datagram(1, 0xFFFFFFFFFFFFFFFF, b"NotifyLumoFuzz"),
    "other-name.bin": datagram(0, 0, b"NotifyOther"),
    "header-only.bin": datagram(0, 0, b""),
}


# ---- Demo files ----

class Bits:
    def __init__(self):
        self.data = bytearray()
        self.pos = 0

    def put(self, value, count):
        for i in range(count):
            if self.pos % 8 == 0:
                self.data.append(0)
            if (value >> i) & 1:
                self.data[-1] |= 1 << (self.pos % 8)
            self.pos += 1

    def put_int32(self, value):
        self.put(value & 0xFFFFFFFF, 32)

    def event(self, delta, command=None, short=None):
        self.put(delta, 4)
        if short is not None:
            self.put(1, 1)
            self.put(short, 1)
        else:
            self.put(0, 1)
            self.put(command, 5)


MOUSE_ABSOLUTE, ACTIVATE, MINIMISE, KEY_DOWN, KEY_UP, CHAR, CLOSE, MOUSE_ENTER, MOUSE_LEAVE = range(9)
LOADING_DONE, REGISTRY_READ, REGISTRY_WRITE, SYNC_BUFFER, MOUSE_WHEEL, DISPLAY_STATE = 9, 11, 12, 18, 21, 23
FILLER = 31


def demo_file(stream, updates, markers=None, version=2, product=b"1.0", seed=1234):
    out = struct.pack("<III", 0x42BEEF78, version, seed) + struct.pack("<H", len(product)) + product
    if version > 1:
        block = struct.pack("<i", len(markers or []))
        for name, update in markers or []:
            block += struct.pack("<h", len(name)) + name + struct.pack("<i", update)
        out += struct.pack("<I", len(block)) + block
    return out + struct.pack("<I", updates) + bytes(stream.data)


def input_demo():
    s = Bits()
    s.event(0, DISPLAY_STATE)
    s.put(1, 8)
    s.put(60, 8)
    s.event(1, MOUSE_ENTER)
    s.event(0, MOUSE_ABSOLUTE)
    s.put(300, 12)
    s.put(-20 & 0xFFF, 12)
    s.event(2, short=0)
    s.put(5, 6)
    s.put(-7 & 0x3F, 6)
    s.event(0, short=1)
    s.put(1, 1)
    s.put(1, 3)
    s.event(3, short=1)
    s.put(0, 1)
    s.put(1, 3)
    s.event(1, KEY_DOWN)
    s.put(0x41, 8)
    s.event(0, CHAR)
    s.put(0, 1)
    s.put(ord("a"), 8)
    s.event(0, CHAR)
    s.put(1, 1)
    s.put(0x263A, 16)
    s.event(1, KEY_UP)
    s.put(0x41, 8)
    s.event(2, MOUSE_WHEEL)
    s.put(-3 & 0xFF, 8)
    s.event(15, FILLER)
    s.event(4, ACTIVATE)
    s.put(0, 1)
    s.event(1, MINIMISE)
    s.put(1, 8)
    s.event(1, MINIMISE)
    s.put(0, 8)
    s.event(1, ACTIVATE)
    s.put(1, 1)
    s.event(0, LOADING_DONE)
    s.event(2, MOUSE_LEAVE)
    s.event(1, CLOSE)
    return demo_file(s, 40, [(b"start", 0), (b"end", 39)])


def answers_demo():
    s = Bits()
    s.event(0, REGISTRY_READ)  # a stored four-byte value
    s.put(1, 1)
    s.put_int32(4)
    s.put_int32(4)
    s.put_int32(77)
    s.event(1, REGISTRY_READ)  # nothing stored
    s.put(0, 1)
    s.event(0, REGISTRY_WRITE)
    s.put(1, 1)
    s.event(2, SYNC_BUFFER)  # a sized string: length, then its bytes
    s.put_int32(6)
    s.put(4, 16)
    for c in b"demo":
        s.put(c, 8)
    s.event(1, KEY_DOWN)
    s.put(0x20, 8)
    return demo_file(s, 10)


def version1_demo():
    s = Bits()
    s.event(5, KEY_DOWN)
    s.put(0x51, 8)
    return demo_file(s, 500, version=1)


def length_beyond_int32_demo():
    # A length above the largest int32, which no recording writes, and a marker ahead
    # that the playback tools count back from it: the file is refused.
    s = Bits()
    s.put(0, 8)
    return demo_file(s, 0x80000000, [(b"m1", 1)])


DEMOS = {
    "input-events.dmo": input_demo(),
    "answers.dmo": answers_demo(),
    "version-1.dmo": version1_demo(),
    "length-beyond-int32.dmo": length_beyond_int32_demo(),
}


def main():
    for name, data in WAVS.items():
        write("bass_wav", name, data)
    write("fmod_sample", "stereo16.wav", WAVS["stereo16.wav"])
    for name, data in MP3S.items():
        write("bass_mp3", name, data)
    write("fmod_sample", "mpeg1-mono.mp3", MP3S["mpeg1-mono.mp3"])
    ogg = os.path.join(CORPUS, "sound_ogg", "tone-mono.ogg")
    for target in ("bass_ogg", "fmod_sample"):
        os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
        shutil.copyfile(ogg, os.path.join(CORPUS, target, "tone-mono.ogg"))
    for name, data in SONGS.items():
        write("bass_tracker", name, data)
        write("fmod_song", name, data)
    for name, data in REGISTRY.items():
        write("registry", name, data)
    for name, data in NOTIFY.items():
        write("instance_notify", name, data)
    for name, data in DEMOS.items():
        write("demo", name, data)


if __name__ == "__main__":
    main()
