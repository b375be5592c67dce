# The save ciphers are measured beside OpenSSL's.
target_link_libraries(${name} PRIVATE OpenSSL::Crypto)
