# Writes OUTPUT, a header defining VEXLOR_IMAGE_BUILD_ID: an identifier made
# anew at each run, from the build folder (SALT), the time and random digits,
# so that two builds never share one.
string(RANDOM LENGTH 32 ALPHABET 0123456789abcdef random)
string(TIMESTAMP now "%Y%m%d%H%M%S%f" UTC)
string(SHA256 identifier "${SALT} ${now} ${random}")
string(SUBSTRING "${identifier}" 0 32 identifier)
file(WRITE "${OUTPUT}.new"
     "// Made at build time: the identifier vexlor-image and its platform module share.\n"
     "#pragma once\n"
     "#define VEXLOR_IMAGE_BUILD_ID \"${identifier}\"\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
