# Sourced by the scripts that build: how ccache keys the objects, so that every checkout shares
# the cached objects of the files it has alike and never gets one built from other files.
# A variable set by the caller is kept.

# NOTE: cached objects are keyed by paths relative to the checkout, so any clone reuses them.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# NOTE: the client's objects include a precompiled header, and ccache reuses those only when
# it may leave the header's macro list and __TIME__ out of the key (the project uses neither).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
# NOTE: objects are keyed by the raw contents of the files the compiler read, not by the
# preprocessed text. The preprocessed text leaves comments out, so a precompiled header
# rebuilt after a header's comments changed (in this checkout or another) came from the cache
# as built from the old text; the compiler then takes the header it reads again for another
# file and stops at "redefinition of" errors.
export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"
