-- The G7 price list.

-- The price lines of market p_Market's ready packages that check in from p_BegDate up to (not
-- including) p_EndDate, as one document: <G7><Hotels>, one Hotel (Code, Name) per hotel in code
-- order holding a Price per line, </Hotels></G7>. The wrapper tags carry no attributes, so that a
-- reader that blanks the first two and the last two tags keeps the Hotel elements. NULL when
-- there is no line. p_Hotel, p_HolPack, p_Location (the hotel's location id), p_Category and
-- p_Operator narrow the lines when given.
create or replace function dbo.usp_PriceListForG7(
  p_Hotel text, p_HolPack text, p_Location text, p_Category text, p_BegDate timestamp,
  p_EndDate timestamp, p_Operator text, p_Market text)
returns text
language plpgsql as $$
declare
  v_Doc text;
begin
  perform demo.LogCall('usp_PriceListForG7',
                       jsonb_build_array(p_Hotel, p_HolPack, p_Location, p_Category, p_BegDate,
                                         p_EndDate, p_Operator, p_Market));
  select '<G7><Hotels>' || string_agg(h.Doc, '' order by h.Code collate "C") || '</Hotels></G7>'
  into v_Doc
  from (
    select H.Code,
           xmlelement(name "Hotel", xmlattributes(H.Code as "Code", H.Name as "Name"),
                      xmlagg(xmlelement(name "Price",
                                        xmlattributes(P.RecID as "Package", A.Room as "Room",
                                                      A.Accom as "Accom", A.Board as "Board",
                                                      L.CheckIn as "CheckIn", L.Night as "Night",
                                                      L.SaleAdl as "Adult", A.SaleCur as "Cur"))
                             order by P.RecID, A.RecNo, L.RecNo))::text as Doc
    from CatalogPack P
    join CatPriceA A on A.CatPackID = P.RecID
    join CatPriceP L on L.CatPackID = A.CatPackID and L.PriceAID = A.RecNo
    join Hotel H on H.Code = A.Hotel
    where P.Market = p_Market and P.Ready = 'Y' and coalesce(A.Status, 1) = 1
      and L.Night is not null and L.CheckIn >= p_BegDate and L.CheckIn < p_EndDate
      and (p_Hotel is null or A.Hotel = p_Hotel)
      and (p_HolPack is null or P.HolPack = p_HolPack)
      and (p_Location is null or cast(H.Location as text) = p_Location)
      and (p_Category is null or H.Category = p_Category)
      and (p_Operator is null or P.Operator = p_Operator)
    group by H.Code, H.Name
  ) h;
  return v_Doc;
end
$$;
