#pragma once

// Where a permission stands, for hosts of the guided flow that show it.
enum class PermissionAuthorizationState { granted, notGranted, unknown, checking };
