namespace ferrowick_test_support {}
