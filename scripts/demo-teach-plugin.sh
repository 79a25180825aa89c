#!/bin/sh
# The demo's stand-in for the service's voice and screen teaching plug-in
# (TeachPluginProgram): the real one is the service's own program. It only
# stays alive while the room window keeps it, so entering a room during a
# course works as with the plug-in installed.
exec sleep 86400
