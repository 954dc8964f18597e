# Octave and Windows builds.
