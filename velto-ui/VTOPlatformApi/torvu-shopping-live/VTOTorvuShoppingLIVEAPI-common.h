#pragma once
// What the client's call files share: the module name, the fixed request
// values and the frame its requests go through.

#include "VTOTorvuShoppingLIVEAPI.h"

#include "VTOPlatformApi/common/service-request.hpp"

#include <libwebfetch/reply.h>
#include <libwebfetch/request.h>

#include <functional>

namespace torvushopping {

inline constexpr const char k_log_module[] = "Platform/TorvuShoppingLIVE";
inline constexpr const char k_service_name[] = "Torvu Shopping LIVE";
inline constexpr const char k_request_id[] = "Torvu Shopping LIVE";
inline constexpr const char k_header_auth[] = "X-LIVE-COMMERCE-AUTH";
inline constexpr const char k_header_device[] = "X-LIVE-COMMERCE-DEVICE-ID";
inline constexpr const char k_header_routing[] = "apigw-routing-key";

// Whether check accepts the receiver; a null receiver or check accepts.
bool accepts(const QObject *receiver, const VTOTorvuShoppingLIVEAPI::ReceiverCheck &check);

// The services' frame for one of the client's requests: ok and fail run on
// the main thread, and not once the receiver is gone or check refuses it.
vto::service::Call frameCall(const QObject *receiver, const VTOTorvuShoppingLIVEAPI::ReceiverCheck &check,
			     std::function<void(const vto::http::Reply &)> ok, vto::service::FailCallback fail,
			     int timeoutMs);

// Token and device headers from the platform; both are kept out of every log.
void addTokenHeaders(vto::http::Request &request, const QString &token, const QString &deviceId);
void addRoutingHeader(vto::http::Request &request);
void addCookie(vto::http::Request &request, const QString &cookie);
void setUserAgent(vto::http::Request &request);
void signUrl(vto::http::Request &request, const QUrl &url);

// A path constant with its markers filled, each by QString::arg.
QUrl serviceUrl(const QString &path);

} // namespace torvushopping
