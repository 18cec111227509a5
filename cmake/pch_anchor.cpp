// Gives the shared precompiled headers a target to be built by.
