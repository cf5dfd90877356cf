#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpora of the fuzzers into fuzz/corpus/<fuzzer>/, one small binary file a
seed, from the encoders' worked examples and the simulator's request forms.

    fuzz/make_corpus.py          remake every seed (files of other names are left alone)

The files named by a hash of their content were grown by a run of scripts/fuzz --long and
minimised by its merge; they are kept as they are.

The exchange seeds are step sequences in the encoding drawn at the top of
exchange_fuzzer.cpp, the frame seeds options and chunks as drawn at the top of
frame_fuzzer.cpp. Numbers use the compact form of fuzz_input.h.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))


def num(value):
    """A number in the compact form of fuzz_input.h."""
    if 0 <= value < 64:
        return bytes([value])
    if 64 <= value < 16384:
        return bytes([0x40 | (value & 0x3F), value >> 6])
    if -64 <= value <= -1:
        return bytes([0x80 | (-1 - value)])
    return bytes([0xC0]) + (value & 0xFFFFFFFF).to_bytes(4, "big")


def hexbytes(text):
    return bytes.fromhex(text)


# --- the exchange fuzzer's steps ---

ADD_READ, ADD_WRITE, ADD_ONCE_READ, REBUILD_READS, CHANGE_SETTINGS = range(5)
SET_REGISTERS, GET_REGISTERS, EXCHANGE, COMMUNICATE, REPLY = range(5, 10)
STORE_VALUES, BULK_ADD, SWITCH_SETTINGS, PLAN_CALLBACK, HOST_OBJECT = range(10, 15)
BULK_WRITES, BULK_ONCE_READS, BULK_CYCLIC = range(3)
CALL_NOTHING, CALL_ONCE_READ, CALL_WRITE, CALL_REBUILD = range(4)
FRAMING, CHECK_CODE, RETRY_LIMIT, PER_VARIABLE_STATION = range(4)
DEFAULT_STATION, SET_REGISTER_MODE, CALLBACK_TAG = range(4, 7)


def text(value=None):
    """The decimal of value, or (None) the decimal of the record's address."""
    return bytes([4]) if value is None else bytes([0]) + num(value)


def data(raw=b""):
    return bytes([len(raw)]) + raw


def record(data_type, address, count=1, raw=b"", host_id=1, host_sub_id=0, frame_code=2,
           check_code=0, station=4, param1=0, param2=0, address_text=None):
    return (num(host_id) + num(host_sub_id) + num(frame_code) + num(check_code) +
            num(data_type) + num(address) + text(address_text) + num(station) + num(count) +
            num(param1) + num(param2) + data(raw))


def settings(field, value):
    return bytes([CHANGE_SETTINGS, field]) + num(value)


def add_read(*args, **kwargs):
    return bytes([ADD_READ]) + record(*args, **kwargs)


def add_write(*args, mode=0, **kwargs):
    return bytes([ADD_WRITE]) + num(mode) + record(*args, **kwargs)


def add_once_read(*args, mode=0, **kwargs):
    return bytes([ADD_ONCE_READ]) + num(mode) + record(*args, **kwargs)


def rebuild(*tags):
    """Tags as (type, address, count)."""
    out = bytes([REBUILD_READS, len(tags)])
    for data_type, address, count in tags:
        out += bytes([data_type]) + text(address) + num(count)
    return out


def set_registers(data_type, address, count, raw, station=0, host_id=0):
    return (bytes([SET_REGISTERS]) + num(data_type) + text(address) + num(station) +
            num(count) + num(host_id) + data(raw))


def get_registers(data_type, address, count, output_size=0):
    return bytes([GET_REGISTERS]) + num(data_type) + text(address) + num(count) + \
        bytes([output_size])


def good(content=0x11):
    return bytes([0, content])


def no_reply():
    return bytes([1])


def reply_bytes(raw, length=None):
    if length is None:
        return bytes([2]) + data(raw)
    return bytes([3]) + data(raw) + num(length)


def exchange(reply):
    return bytes([EXCHANGE]) + reply


def simulated():
    """The simulated controller's reply to the frame in flight."""
    return bytes([4])


def store_values(data_type, address, count, first, step, station=4):
    """Registers address .. address + count - 1 of both simulated controllers."""
    return (bytes([STORE_VALUES]) + num(data_type) + num(station) + num(address) +
            bytes([count - 1]) + num(first) + num(step))


def bulk_add(which, entries, *args, mode=0, **kwargs):
    return bytes([BULK_ADD, which]) + num(mode) + num(entries) + record(*args, **kwargs)


def switch_settings(field, value):
    return bytes([SWITCH_SETTINGS, field]) + num(value)


def plan_callback(times, action, *args, mode=0, **kwargs):
    out = bytes([PLAN_CALLBACK, times, action])
    if action in (CALL_ONCE_READ, CALL_WRITE):
        out += num(mode) + record(*args, **kwargs)
    elif action == CALL_REBUILD:
        data_type, address, count = args
        out += bytes([data_type]) + text(address) + num(count)
    return out


LENGTH_PREFIXED = settings(FRAMING, 1) + settings(CHECK_CODE, 3)
WRITE_TO_CONTROLLER = settings(SET_REGISTER_MODE, 2)

EXCHANGE_SEEDS = {
    # Length-prefixed read: hostId 1, frameCode 2, checkCode 3, station 4, type 3 at 256,
    # count 2; the 12-byte reply.
    "lp-read-example": LENGTH_PREFIXED + add_read(3, 256, 2, check_code=3) +
    exchange(reply_bytes(hexbytes("0C 00 00 01 00 00 00 02 00 04 03 16"))) +
    exchange(good()) + get_registers(3, 256, 2),
    # Length-prefixed write of type 1 at 101, count 2, data 01 00; the 1-byte acknowledgement.
    "lp-write-example": LENGTH_PREFIXED +
    add_write(1, 101, 2, hexbytes("01 00"), check_code=3) + exchange(reply_bytes(b"\x06")),
    # The longest frame the length byte can say, and one byte more.
    "lp-write-longest": LENGTH_PREFIXED + add_write(1, 0, 233, b"\x01" * 233) +
    add_write(1, 0, 234, b"\x01" * 234) + exchange(good()) + exchange(good()),
    # Delimited reads of every group: 0 at 1234, 1 at 101, 2 at 300, 4 at 100 count 2,
    # 7 at 5, answered with the simulator's replies.
    "delimited-reads": rebuild((0, 1234, 1), (1, 101, 1), (2, 300, 1), (4, 100, 2), (7, 5, 1)) +
    exchange(reply_bytes(hexbytes("DA 47 01 DB"))) +
    exchange(reply_bytes(hexbytes("DA 48 00 DB"))) +
    exchange(reply_bytes(hexbytes("DA 4B 01 DB"))) +
    exchange(reply_bytes(hexbytes("DA 51 00 12 34 71 DB"))) +
    exchange(reply_bytes(hexbytes("DA 51 FF FF FE 4F DB"))) +
    exchange(reply_bytes(hexbytes("DA 7E 01 12 34 56 78 6D DB"))) + get_registers(4, 100, 2),
    # Type 6 at 500, the cyclic read of the overview, and at 70000, whose frame holds DB DB.
    "delimited-cyclic-word": rebuild((6, 500, 1), (6, 70000, 1)) +
    exchange(reply_bytes(hexbytes("DA 7E 01 00 00 04 D2 31 DB"))) + exchange(good()) +
    exchange(good()) + get_registers(6, 500, 1, 8),
    # Delimited writes through SetRegisterData: 1 at 102 on, 2 at 10 off, 3 at 200 0x1234,
    # 6 at 7 0x12345678; each acknowledged.
    "delimited-writes": WRITE_TO_CONTROLLER + set_registers(1, 102, 1, b"\x01") +
    set_registers(2, 10, 1, b"\x00") + set_registers(3, 200, 2, hexbytes("34 12 00 00")) +
    set_registers(6, 7, 2, hexbytes("78 56 34 12")) +
    exchange(reply_bytes(hexbytes("DA 49 23 DB"))) +
    exchange(reply_bytes(hexbytes("DA 4D 27 DB"))) +
    exchange(reply_bytes(hexbytes("DA 52 2C DB"))) +
    exchange(reply_bytes(hexbytes("DA 7F 59 DB"))),
    # Writes of types 0 and 8 have no delimited frame; 7 with two values.
    "delimited-unframed-writes": add_write(0, 10, 1, b"\x01") +
    add_write(8, 10, 2, hexbytes("FE FF FF FF")) +
    add_write(7, 7, 4, hexbytes("01 02 03 04 05 06 07 08")) + exchange(good()) +
    exchange(good()),
    # Image-only register writes and reads, bit and word forms.
    "image-only-registers": set_registers(1, 20, 3, hexbytes("01 02 01")) +
    set_registers(3, 40, 3, hexbytes("01 02 00 00 05 06")) + get_registers(1, 20, 3, 10) +
    get_registers(3, 40, 2, 10) + get_registers(3, 4999, 2) + get_registers(0, -1, 1),
    # Retries and giving up: retryLimit 2, hostId 5, wrong lengths, then no reply.
    "retry-give-up": settings(RETRY_LIMIT, 2) + add_write(6, 30, 2, hexbytes("01 00 00 00"),
                                                         host_id=5) +
    exchange(reply_bytes(b"\xDA\x7F")) + exchange(no_reply()) + exchange(reply_bytes(b"")) +
    add_once_read(6, 31, host_id=12) + exchange(no_reply()) + exchange(no_reply()) +
    exchange(no_reply()),
    # Once-reads reported through the callback; a final failure purges the station only.
    "once-reads-per-station": settings(PER_VARIABLE_STATION, 1) + settings(RETRY_LIMIT, 0) +
    settings(CALLBACK_TAG, 9) + add_once_read(2, 5, station=1) +
    add_once_read(2, 6, station=2) + add_write(2, 7, 1, b"\x01", station=1) +
    exchange(no_reply()) + exchange(good()) + exchange(good()),
    # The request in flight read again across other calls, then answered.
    "in-flight-across-calls": rebuild((6, 100, 3)) + bytes([COMMUNICATE]) +
    add_read(3, 5, 1) + add_write(6, 100, 2, hexbytes("01 00 00 00")) +
    rebuild((1, 101, 1)) + set_registers(6, 101, 2, hexbytes("02 00 00 00")) +
    bytes([COMMUNICATE]) + bytes([REPLY]) + good(),
    # A length larger than the bytes given, a negative length, and a reply with nothing in
    # flight.
    "reply-lengths": bytes([REPLY]) + no_reply() + add_read(6, 9, 1) +
    exchange(reply_bytes(hexbytes("DA 7E 01"), 9)) + exchange(reply_bytes(b"", -1)) +
    exchange(reply_bytes(b"\x00" * 9, 9)),
    # The other-code check: a request whose checkCode differs, param1 -1.
    # Length-prefixed reads of several elements of every group, answered by the simulated
    # controller from registers that all differ: each element lands where it belongs.
    "lp-read-simulated": LENGTH_PREFIXED + store_values(6, 256, 5, 0x12345678, 0x01010101) +
    store_values(3, 40, 4, -70000, 33333) + store_values(1, 10, 6, 1, 1) +
    add_read(6, 256, 5, check_code=3) + add_read(3, 40, 4, check_code=3) +
    add_read(1, 10, 6, check_code=3) + exchange(simulated()) + exchange(simulated()) +
    exchange(simulated()) + get_registers(6, 256, 5),
    # Delimited reads and writes of every group against the simulated controller: types 0
    # and 1 by bit number, 4 and 5 writes from the low half of each value, 6 and 7 by
    # sub-code; the writes reach its registers and the reads bring them back.
    "delimited-simulated": store_values(0, 1234, 3, 1, 0) + store_values(4, 100, 3, 0x123456, 0x010101) +
    store_values(7, 5, 2, -2, 7) + rebuild((0, 1234, 1), (1, 102, 1), (4, 100, 3), (7, 5, 2)) +
    WRITE_TO_CONTROLLER + set_registers(1, 102, 1, b"\x01") +
    set_registers(4, 300, 4, hexbytes("34 12 00 00 78 56 00 00")) +
    set_registers(5, 301, 2, hexbytes("FE FF FF FF")) +
    set_registers(7, 9, 4, hexbytes("01 02 03 04 05 06 07 08")) +
    set_registers(6, 70000, 2, hexbytes("78 56 34 12")) +
    b"".join(exchange(simulated()) for _ in range(12)),
    # The 1024-entry limits: 1030 once-reads and writes by the checking path, more by mode 1.
    "bulk-limits": bulk_add(BULK_WRITES, 1030, 6, 100, 1, hexbytes("01 00 00 00")) +
    bulk_add(BULK_ONCE_READS, 1030, 6, 100, 1, address_text=None) +
    bulk_add(BULK_WRITES, 3, 6, 100, 1, mode=1) + exchange(good()) + exchange(no_reply()),
    # Settings handed over in a new record while a variable of three requests is in flight,
    # its variant switched, and callbacks that add a once-read, a write and rebuild.
    "switched-settings-callbacks": rebuild((6, 10, 3)) + plan_callback(2, CALL_ONCE_READ, 3, 7) +
    add_once_read(2, 5) + add_once_read(6, 6) + exchange(good()) +
    switch_settings(FRAMING, 1) + exchange(good()) + switch_settings(CHECK_CODE, 0) +
    exchange(simulated()) + plan_callback(1, CALL_WRITE, 6, 8, 2, hexbytes("05 00 00 00")) +
    exchange(simulated()) + plan_callback(3, CALL_REBUILD, 3, 9, 2) + settings(RETRY_LIMIT, 0) +
    add_once_read(6, 11) + exchange(no_reply()) + exchange(simulated()),
    # Driver objects the host builds on its own storage, full of junk, between exchanges.
    "host-made-objects": bytes([HOST_OBJECT, 0xA5]) + rebuild((6, 1, 1)) + bytes([COMMUNICATE]) +
    bytes([HOST_OBJECT, 0x00]) + bytes([REPLY]) + good() + bytes([HOST_OBJECT, 0xFF]),
    "other-check-code": settings(CHECK_CODE, 7) + add_once_read(3, 8, 2, check_code=1) +
    add_read(6, 8, 1, check_code=1, param1=-1) + exchange(good()) + exchange(good()) +
    exchange(no_reply()),
}


# --- the frame fuzzer's options and chunks ---

DELIMITED, LENGTH_PREFIXED_FRAMES, FAULTS, LIVE = 0, 1, 2, 4


def chunks(stream, size, reset_first=False):
    out = b""
    for at in range(0, len(stream), size):
        piece = stream[at:at + size]
        header = (len(piece) - 1) | (0x40 if reset_first and at == 0 else 0)
        out += bytes([header]) + piece
    return out


def lp_frame(station, data_type, address, count, raw=b""):
    frame = bytes([22 + len(raw), 1, 2, 3, station]) + data_type.to_bytes(2, "big") + \
        address.to_bytes(4, "big") + count.to_bytes(2, "big") + bytes(8) + raw
    return frame + bytes([sum(frame) & 0xFF])


DELIMITED_REQUESTS = [hexbytes(h) for h in (
    "DA 47 00 D1 F2 DB", "DA 48 00 00 22 DB", "DA 4B 01 2C 52 DB", "DA 47 FF F4 14 DB",
    "DA 49 00 01 24 DB", "DA 4A 00 01 25 DB", "DA 4C 01 2C 53 DB", "DA 4D 00 0A 31 DB",
    "DA 51 00 00 64 8F DB", "DA 51 00 00 65 90 DB", "DA 52 00 00 C8 00 12 34 3A DB",
    "DA 7E 01 00 00 00 00 05 5E DB", "DA 7E 01 00 00 01 11 70 DB DB",
    "DA 7F 01 00 00 00 00 07 0A 12 34 56 78 61 DB",
    "DA 7F 01 00 00 00 00 08 0B FF FF FF FE 62 DB",
)]
LENGTH_PREFIXED_REQUESTS = [
    hexbytes("16 01 02 03 04 00 03 00 00 01 00 00 02 00 00 00 00 00 00 00 00 26"),
    hexbytes("18 01 02 03 04 00 01 00 00 00 65 00 02 00 00 00 00 00 00 00 00 01 00 8B"),
    lp_frame(1, 6, 500, 1), lp_frame(1, 6, 500, 0, hexbytes("D2 04 00 00")),
    lp_frame(2, 0, 10, 3), lp_frame(2, 8, 0, 2, hexbytes("01 00 00 00 FE FF FF FF")),
]


def faults(drop, short, garbage, dead_station, seed, corrupt=0):
    return bytes([drop, short, garbage]) + num(0) + num(dead_station) + bytes([seed, corrupt])


FRAME_SEEDS = {
    "delimited-every-form": bytes([DELIMITED]) + chunks(b"".join(DELIMITED_REQUESTS), 64),
    "delimited-byte-by-byte": bytes([DELIMITED]) + chunks(b"".join(DELIMITED_REQUESTS[:4]), 1),
    "delimited-junk-between": bytes([DELIMITED]) +
    chunks(b"\xDA\xDB\x00" + DELIMITED_REQUESTS[8] + b"\xDA\x7F" + DELIMITED_REQUESTS[11], 7),
    "delimited-reset-mid-frame": bytes([DELIMITED]) + chunks(DELIMITED_REQUESTS[13][:6], 6) +
    chunks(DELIMITED_REQUESTS[12], 10, reset_first=True),
    "delimited-faults": bytes([DELIMITED | FAULTS | LIVE]) + faults(20, 20, 20, -1, 7) +
    chunks(b"".join(DELIMITED_REQUESTS), 13),
    "lp-every-form": bytes([LENGTH_PREFIXED_FRAMES]) +
    chunks(b"".join(LENGTH_PREFIXED_REQUESTS), 64),
    "lp-split-frames": bytes([LENGTH_PREFIXED_FRAMES]) +
    chunks(b"".join(LENGTH_PREFIXED_REQUESTS[:3]), 5),
    "lp-longest-write": bytes([LENGTH_PREFIXED_FRAMES]) +
    chunks(lp_frame(3, 1, 0, 233, b"\x01" * 233) + lp_frame(3, 6, 0, 65535), 64),
    "lp-junk-length-byte": bytes([LENGTH_PREFIXED_FRAMES]) +
    chunks(b"\xF0\x01" + LENGTH_PREFIXED_REQUESTS[0], 30),
    "delimited-corrupt-only": bytes([DELIMITED | FAULTS]) + faults(0, 0, 0, -1, 5, 50) +
    chunks(b"".join(DELIMITED_REQUESTS), 11),
    "lp-corrupt-only": bytes([LENGTH_PREFIXED_FRAMES | FAULTS]) + faults(0, 0, 0, -1, 9, 60) +
    chunks(b"".join(LENGTH_PREFIXED_REQUESTS) + lp_frame(1, 3, 500, 4) + lp_frame(1, 1, 10, 3), 19),
    "lp-faults-dead-station": bytes([LENGTH_PREFIXED_FRAMES | FAULTS | LIVE]) +
    faults(10, 10, 10, 2, 3) + chunks(b"".join(LENGTH_PREFIXED_REQUESTS), 17),
}


def write(fuzzer, seeds):
    folder = os.path.join(HERE, "corpus", fuzzer)
    os.makedirs(folder, exist_ok=True)
    for name, content in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(content)


if __name__ == "__main__":
    write("exchange", EXCHANGE_SEEDS)
    write("frame", FRAME_SEEDS)
