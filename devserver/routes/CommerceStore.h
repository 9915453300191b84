#pragma once
// What a storefront customer does in a vendor's store, for the parts of the devserver that act
// as one (the live demo): the records land in the same collections the commerce routes serve.
#include <optional>

#include "devserver/DevServer.h"

namespace commerce_routes {

// A customer's order for one listed product in stock, to be paid by card: the stored order, or
// nothing when no listed product has stock. `n` picks the product, the buyer and the quantity.
std::optional<Json> placeOrder(DevServer& server, qint64 vendorId, size_t n);

struct Collected {
    Json order;  // as stored after the payment
    Json payment;
};

// The card payment of the newest pending order still unpaid, recorded against that order; nothing
// when no order waits for one.
std::optional<Collected> collectPayment(DevServer& server, qint64 vendorId);

}  // namespace commerce_routes
