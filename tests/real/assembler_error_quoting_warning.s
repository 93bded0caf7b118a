.error "Warning: this target is not supported"
