#pragma once
// The studio's configured secrets and the log: what a stream service holds
// is masked in every record, and settings are logged only masked.

#include <obs.h>

#include <string>

// The service's stream key, token and password, and the key path of its
// server address, are masked from now on in every record, whoever writes it
// (the engine names the server without its scheme, beyond the censor's reach).
void log_remember_service_secrets(obs_data_t *settings);
void log_remember_service_secrets(obs_service_t *service);

// JSON of libobs data for the log: values of secret keys masked, and server
// addresses masked as stream server addresses, at every depth.
std::string censored_settings_json(obs_data_t *settings);
