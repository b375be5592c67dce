// Keeps a library valid while its modules are still empty.
