offer
