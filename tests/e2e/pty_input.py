#!/usr/bin/env python3
"""A terminal of its own for a program's standard input: opens a pseudo-terminal in raw mode, writes the
path of its terminal end into SLAVE_FILE, then passes on every byte written into FIFO, and when FIFO's
writer closes it, closes the pseudo-terminal, so that the program reads the end of its input. The program's
output goes elsewhere (a tmux pane), so no hang-up signal comes with the end of input.
Usage: pty_input.py FIFO SLAVE_FILE"""
import os
import pty
import sys
import tty


def main():
    fifo, slave_file = sys.argv[1], sys.argv[2]
    master, slave = pty.openpty()
    tty.setraw(slave)
    with open(slave_file + ".part", "w") as named:
        named.write(os.ttyname(slave))
    os.rename(slave_file + ".part", slave_file)
    with open(fifo, "rb", buffering=0) as keys:
        while chunk := keys.read(256):
            os.write(master, chunk)
    os.close(master)
    os.close(slave)


if __name__ == "__main__":
    main()
