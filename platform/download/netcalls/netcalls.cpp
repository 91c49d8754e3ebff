// libtalvir_netcalls.so: the download agent's transfers over libcurl and its checks over OpenSSL,
// loaded by the agent on first use.
#include "platform/download/netcalls.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

size_t onCurlData(char* data, size_t size, size_t count, void* user) {
  const auto* request = static_cast<const TalvirUrlRequest*>(user);
  return request->onData(data, size * count, request->context);
}

int onCurlProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  const auto* request = static_cast<const TalvirUrlRequest*>(user);
  return request->onProgress(static_cast<int64_t>(total), static_cast<int64_t>(done), request->context);
}

bool given(const char* text) { return text && *text; }

struct Outcome {
  CURLcode code = CURLE_OK;
  CURLMcode multiError = CURLM_OK;
  bool aborted = false;  // the request's afterWait ended it
};

// Runs the one transfer of multi to its end. Between the steps it waits for the network at most
// the request's slice and asks afterWait, so that the caller hears from the transfer however
// long the server stays silent.
Outcome transfer(CURLM* multi, const TalvirUrlRequest& request) {
  Outcome outcome;
  for (;;) {
    int running = 0;
    outcome.multiError = curl_multi_perform(multi, &running);
    if (outcome.multiError != CURLM_OK) {
      outcome.code = CURLE_FAILED_INIT;
      return outcome;
    }
    if (running == 0) break;
    const int sliceMs = request.waitSliceMs ? request.waitSliceMs(request.context) : 1000;
    outcome.multiError = curl_multi_poll(multi, nullptr, 0, sliceMs, nullptr);
    if (outcome.multiError != CURLM_OK) {
      outcome.code = CURLE_FAILED_INIT;
      return outcome;
    }
    if (request.afterWait && request.afterWait(request.context) != 0) {
      outcome.aborted = true;
      return outcome;
    }
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left))
    if (message->msg == CURLMSG_DONE) outcome.code = message->data.result;
  return outcome;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int talvirFetchUrl(const TalvirUrlRequest* request, char* error,
                                                                     size_t errorSize) {
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return kTalvirUrlNoSession;
  char reason[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, request->url);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A host name is looked up on libcurl's resolver thread, whose end the transfer waits for in its
  // slices. A transfer given up in the lookup leaves that thread to end alone: without this the
  // clean-up below joins it, holding the caller until the name server answers or the resolver gives
  // up (10 s for one that never answers).
  curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  if (given(request->user)) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, request->user);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, request->password ? request->password : "");
  }
  if (given(request->proxy)) {
    curl_easy_setopt(curl, CURLOPT_PROXY, request->proxy);
    if (request->proxyPort > 0) curl_easy_setopt(curl, CURLOPT_PROXYPORT, request->proxyPort);
    if (given(request->proxyUser)) {
      curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, request->proxyUser);
      curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, request->proxyPassword ? request->proxyPassword : "");
    }
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onCurlData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, request);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onCurlProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, request);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  CURLM* multi = curl_multi_init();
  if (!multi) {
    curl_easy_cleanup(curl);
    return kTalvirUrlNoSession;
  }
  curl_multi_add_handle(multi, curl);
  const Outcome outcome = transfer(multi, *request);
  curl_multi_remove_handle(multi, curl);
  curl_multi_cleanup(multi);
  curl_easy_cleanup(curl);
  if (outcome.aborted || outcome.code == CURLE_ABORTED_BY_CALLBACK) return kTalvirUrlAborted;
  if (outcome.code == CURLE_OK) return kTalvirUrlDone;
  if (errorSize > 0) {
    const char* text = outcome.multiError != CURLM_OK ? curl_multi_strerror(outcome.multiError)
                       : reason[0]                    ? reason
                                                      : curl_easy_strerror(outcome.code);
    std::snprintf(error, errorSize, "%s", text);
  }
  return kTalvirUrlFailed;
}

extern "C" __attribute__((visibility("default"))) int talvirSha256Fd(int fd, unsigned char* digest,
                                                                     int (*afterChunk)(void*), void* user) {
  if (fd < 0) return 0;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      EVP_MD_CTX_free(context);
      return 0;
    }
    if (n > 0) EVP_DigestUpdate(context, buffer, static_cast<size_t>(n));
    if (afterChunk && afterChunk(user) != 0) {
      EVP_MD_CTX_free(context);
      return -1;
    }
    if (n == 0) break;
  }
  unsigned int size = 0;
  const int ok = EVP_DigestFinal_ex(context, digest, &size) == 1 && size == 32;
  EVP_MD_CTX_free(context);
  return ok;
}

extern "C" __attribute__((visibility("default"))) int talvirVerifyEd25519(const unsigned char* data, size_t size,
                                                                          const unsigned char* signature,
                                                                          const unsigned char* key) {
  EVP_PKEY* publicKey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key, 32);
  if (publicKey == nullptr) return 0;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  const int ok = EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, publicKey) == 1 &&
                 EVP_DigestVerify(context, signature, 64, data, size) == 1;
  EVP_MD_CTX_free(context);
  EVP_PKEY_free(publicKey);
  return ok;
}
