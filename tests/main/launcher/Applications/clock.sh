#!/bin/sh
# A program of the edition's menu that says it ran.
echo "clock: started" >&2
