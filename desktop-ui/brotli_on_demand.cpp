// Brotli's decoder, bound on first call (see shell-gtk/on-demand/on_demand.h): only the first
// copy serves the launcher's files, so a copy that hands over never maps the library.
#include <brotli/decode.h>

#include "shell-gtk/on-demand/on_demand.h"

extern "C" BrotliDecoderResult BrotliDecoderDecompress(size_t encoded_size,
                                                       const uint8_t* encoded_buffer,
                                                       size_t* decoded_size,
                                                       uint8_t* decoded_buffer) {
  return VEQ_ON_DEMAND("libbrotlidec.so.1", BrotliDecoderDecompress)(encoded_size, encoded_buffer,
                                                                     decoded_size, decoded_buffer);
}
