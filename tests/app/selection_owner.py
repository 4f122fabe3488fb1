#!/usr/bin/python3
"""Another program owning the clipboard or the primary selection, which
answers requests for it well, late, in part or not at all: a small X client
on python3-xlib. It prints "owned" once it owns the selection and then
serves it until it is killed, printing "asked TARGET" for each request as
it comes, "answered TARGET" once it has answered it, and "sent" each time
it has sent the text itself.

Usage: selection_owner.py SELECTION BEHAVIOUR [options]
  SELECTION  clipboard or primary
  BEHAVIOUR  serve     answers every request at once
             never     answers nothing, as a hung program
             targets   answers TARGETS, never the text itself
             stall     starts the text as a transfer in parts (INCR) and
                       sends no more after --parts parts
             parts     sends the text --parts times over (or the parts
                       given by --part), as a transfer in parts, each part
                       --delay seconds after the last
             late      answers each request after --delay seconds
  --text HEX       the text's bytes, in hexadecimal (default "7" "7")
  --offer A,B,...  the text formats offered (default UTF8_STRING,STRING)
  --no-targets     refuses TARGETS, as some old programs do
  --parts N        the parts a stalled transfer sends (default 8)
  --delay S        how late a late owner answers (default 1.5)
  --part HEX[:TYPE]  a part of a transfer in parts, its bytes in hexadecimal
                   and its type (default the first format offered); given
                   once a part, in order
  --notify-twice   sends each SelectionNotify twice, as a broken owner does
  --made-up-new-values  after each part is taken, makes up PropertyNotify
                   events (NewValue) of the requestor's property, which is
                   not there, before it sends the next part
"""

import argparse
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("selection", choices=["clipboard", "primary"])
    parser.add_argument("behaviour",
                        choices=["serve", "never", "targets", "stall", "parts", "late"])
    parser.add_argument("--text", default="3737")
    parser.add_argument("--offer", default="UTF8_STRING,STRING")
    parser.add_argument("--no-targets", action="store_true")
    parser.add_argument("--parts", type=int, default=8)
    parser.add_argument("--delay", type=float, default=1.5)
    parser.add_argument("--part", action="append", default=[])
    parser.add_argument("--notify-twice", action="store_true")
    parser.add_argument("--made-up-new-values", action="store_true")
    options = parser.parse_args()
    text = bytes.fromhex(options.text)

    connection = display.Display()
    atom = connection.intern_atom
    selection = Xatom.PRIMARY if options.selection == "primary" else atom("CLIPBOARD")
    targets = atom("TARGETS")
    incr = atom("INCR")
    offered = [atom(name) for name in options.offer.split(",") if name]
    # The parts of a transfer in parts: (bytes, type).
    parts = []
    for part in options.part:
        data, _, type_name = part.partition(":")
        parts.append((bytes.fromhex(data), atom(type_name) if type_name else offered[0]))
    if options.behaviour == "parts" and not parts:
        parts = [(text, offered[0])] * options.parts
    window = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    window.set_selection_owner(selection, X.CurrentTime)
    connection.sync()
    if connection.get_selection_owner(selection) != window:
        sys.exit("selection_owner.py: could not take the selection")
    print("owned", flush=True)

    if options.behaviour == "never":
        while True:
            time.sleep(3600)

    # Transfers in parts under way: requestor window id -> [window, property, parts sent].
    transfers = {}

    def notify(request, property):
        answer = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                       selection=request.selection, target=request.target,
                                       property=property)
        for _ in range(2 if options.notify_twice else 1):
            request.requestor.send_event(answer)
        connection.flush()
        print("answered", connection.get_atom_name(request.target), flush=True)

    # A requestor that gave up and destroyed its window makes writing to it
    # fail; that is the requestor's business.
    connection.set_error_handler(lambda error, request: None)

    while True:
        happened = connection.next_event()
        if happened.type == X.PropertyNotify and happened.state == X.PropertyDelete:
            transfer = transfers.get(happened.window.id)
            if transfer is None or happened.atom != transfer[1]:
                continue
            if options.made_up_new_values:
                # Told of a new value that is not there, the requestor must
                # wait for the part.
                made_up = event.PropertyNotify(window=transfer[0], atom=transfer[1],
                                               time=X.CurrentTime, state=X.PropertyNewValue)
                for _ in range(5):
                    transfer[0].send_event(made_up)
                connection.flush()
                time.sleep(0.3)
            # Each part is taken (deleted) before the next is sent.
            if options.behaviour == "stall" and transfer[2] < options.parts:
                transfer[0].change_property(transfer[1], offered[0], 8, text[:1] * 1000)
                transfer[2] += 1
                connection.flush()
            elif options.behaviour == "parts" and transfer[2] < len(parts):
                time.sleep(options.delay)
                data, type_atom = parts[transfer[2]]
                transfer[0].change_property(transfer[1], type_atom, 8, data)
                transfer[2] += 1
                connection.flush()
            elif options.behaviour == "parts":
                transfer[0].change_property(transfer[1], parts[-1][1], 8, b"")  # the end
                del transfers[happened.window.id]
                connection.flush()
                print("sent", flush=True)
            continue
        if happened.type != X.SelectionRequest:
            continue
        print("asked", connection.get_atom_name(happened.target), flush=True)
        property = happened.property if happened.property != X.NONE else happened.target
        if options.behaviour == "late":
            time.sleep(options.delay)
        if happened.target == targets:
            if options.no_targets:
                notify(happened, X.NONE)
                continue
            happened.requestor.change_property(property, Xatom.ATOM, 32, [targets] + offered)
            notify(happened, property)
            continue
        if happened.target not in offered or options.behaviour == "targets":
            if options.behaviour != "targets":
                notify(happened, X.NONE)
            continue
        if options.behaviour in ("stall", "parts"):
            happened.requestor.change_attributes(event_mask=X.PropertyChangeMask)
            happened.requestor.change_property(property, incr, 32, [len(text) * 1000000])
            transfers[happened.requestor.id] = [happened.requestor, property, 0]
            notify(happened, property)
            continue
        happened.requestor.change_property(property, happened.target, 8, text)
        print("sent", flush=True)
        notify(happened, property)


if __name__ == "__main__":
    main()
