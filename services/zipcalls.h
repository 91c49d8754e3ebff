#pragma once
// libzip's functions as the program calls them (zipcall::zip_open for zip_open, and so on): libzip
// is loaded on the first call, so that starting the program does not load it and its compression
// and crypto libraries. Each call has the type libzip declares for it.
#include <zip.h>

namespace zipcall {

// The address of a libzip function; throws std::runtime_error when libzip cannot be loaded.
void* symbol(const char* name);

#define TALVIR_ZIP_CALL(name)                                                         \
  template <typename... Args>                                                         \
  inline auto name(Args... args) {                                                    \
    using Function = decltype(&::name);                                               \
    static const Function function = reinterpret_cast<Function>(zipcall::symbol(#name)); \
    return function(args...);                                                         \
  }

TALVIR_ZIP_CALL(zip_close)
TALVIR_ZIP_CALL(zip_discard)
TALVIR_ZIP_CALL(zip_error_fini)
TALVIR_ZIP_CALL(zip_error_init_with_code)
TALVIR_ZIP_CALL(zip_error_strerror)
TALVIR_ZIP_CALL(zip_fclose)
TALVIR_ZIP_CALL(zip_file_add)
TALVIR_ZIP_CALL(zip_file_set_encryption)
TALVIR_ZIP_CALL(zip_file_strerror)
TALVIR_ZIP_CALL(zip_fopen_index)
TALVIR_ZIP_CALL(zip_fread)
TALVIR_ZIP_CALL(zip_get_name)
TALVIR_ZIP_CALL(zip_get_num_entries)
TALVIR_ZIP_CALL(zip_open)
TALVIR_ZIP_CALL(zip_set_default_password)
TALVIR_ZIP_CALL(zip_source_file_create)
TALVIR_ZIP_CALL(zip_source_free)
TALVIR_ZIP_CALL(zip_stat_index)
TALVIR_ZIP_CALL(zip_stat_init)
TALVIR_ZIP_CALL(zip_strerror)

#undef TALVIR_ZIP_CALL

}  // namespace zipcall
