-- The G7 price list of a market for a check-in range, as one document (NULL without lines).
select dbo.usp_PriceListForG7(null, null, null, null, :BegDate, :EndDate, null, :Market)
