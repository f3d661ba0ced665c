#pragma once
// Signing or certifying a document: an existing empty signature field or a
// new one, the signature dictionary, the appearance, an incremental save and
// the CMS filled into the saved bytes. The caller's document is never
// changed; the returned bytes are the input file plus one update.
//
// A plain function on its arguments; any thread. The time-stamp callback is
// called synchronously on the calling thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <cos/document.hpp>

#include "sign/der.hpp"
#include "sign/digital_id_file.hpp"
#include "sign/error.hpp"
#include "sign/sign_options.hpp"

namespace quill::sign {

// An empty callback: no time stamp. Sends the DER TimeStampReq to the caller's authority and answers its DER
// TimeStampResp. The program holds no authority address of its own.
using TimestampCallback = std::function<Result<std::vector<std::uint8_t>>(ByteView request)>;
using TimeStampService = TimestampCallback;
using SigningIdentity = DigitalId;

Result<std::vector<std::uint8_t>> sign_document(const cos::Document& document, const SigningIdentity& identity,
                                                const SignOptions& options,
                                                const TimestampCallback& timestamp = {});

}  // namespace quill::sign
