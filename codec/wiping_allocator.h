// The engine's memory holds decrypted pages and the texts of the records it
// read. With the wiping allocator in place, every block the engine lets go
// of (a page of its cache, a row's text, the whole cache when a connection
// closes) is overwritten with zeros before it goes back to the C library.
//
// The engine also keeps small blocks of its own for each connection (its
// lookaside slots: bound texts, row values, parts of statements) and reuses
// them without a wipe while the connection is open; with the wiping
// allocator in place there are none, so every such block comes from the
// allocator and is wiped when it is let go. So that this costs no more
// than the slots did, the allocator keeps a limited number of wiped small
// blocks for reuse (a kept block holds nothing but zeros and a link).
#pragma once

// Puts the wiping allocator over the engine's own and turns the connections'
// lookaside slots and the engine's memory counts off, once per process;
// later calls do nothing. It restarts
// the engine to do so: call it before the first connection opens, never
// while one is open. Returns 0, or the engine's error code with the engine's
// allocator as it was.
int installWipingAllocator();
