#!/bin/sh
# A screensaver that says it ran and waits to be stopped.
echo "saver: started" >&2
exec sleep 30
