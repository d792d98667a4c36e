#pragma once
// What the client's call files share: the module name, the fixed request
// values and the guarded delivery to the main thread.

#include "VTOTorvuShoppingLIVEAPI.h"

#include <libwebfetch/request.h>

#include <functional>

namespace torvushopping {

inline constexpr const char k_log_module[] = "Platform/TorvuShoppingLIVE";
inline constexpr const char k_service_name[] = "Torvu Shopping LIVE";
inline constexpr const char k_request_id[] = "Torvu Shopping LIVE";
inline constexpr const char k_header_auth[] = "X-LIVE-COMMERCE-AUTH";
inline constexpr const char k_header_device[] = "X-LIVE-COMMERCE-DEVICE-ID";
inline constexpr const char k_header_routing[] = "apigw-routing-key";

// Runs fn on the main thread while the application and the receiver live
// and check accepts it, both when posting and when it runs. A null receiver
// needs only the application.
void postToMain(const QObject *receiver, const VTOTorvuShoppingLIVEAPI::ReceiverCheck &check, std::function<void()> fn);

// The HTTP layer's receiver check from the client's one.
vto::http::Request::ReceiverCheck httpCheck(const VTOTorvuShoppingLIVEAPI::ReceiverCheck &check);

// Token and device headers from the platform; both are kept out of every log.
void addTokenHeaders(vto::http::Request &request, const QString &token, const QString &deviceId);
void addRoutingHeader(vto::http::Request &request);
void addCookie(vto::http::Request &request, const QString &cookie);
void setUserAgent(vto::http::Request &request);
void signUrl(vto::http::Request &request, const QUrl &url);

// A path constant with its markers filled, each by QString::arg.
QUrl serviceUrl(const QString &path);

} // namespace torvushopping
